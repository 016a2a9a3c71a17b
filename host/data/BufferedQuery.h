// A result held in memory: read once from another result, walked any number of times and
// searched by its leading columns. The rows may be shared: a result kept for reuse inside a
// read transaction is replayed from them, walked the way its streamed result was.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/ForwardOnlyQuery.h"
#include "nrw/Connection.h"

namespace nrw {

// The rows of a result, cell by cell, row after row. A deque grows without moving what it
// holds, so reading a result in costs no more than the result itself at any moment.
struct ResultRows {
  std::vector<std::string> names;
  std::deque<Variant> cells;
  size_t rowCount = 0;
};

class BufferedQuery final : public VariantCellsQuery {
 public:
  // Reads `source` from its current row to its end.
  explicit BufferedQuery(TnQuery& source);

  // Walks `rows` as the streamed result they were read from: forward, First only before the
  // first Next, no Locate (Buffered, through CDS, makes it searchable).
  static std::unique_ptr<BufferedQuery> Replay(std::shared_ptr<const ResultRows> rows);
  bool IsReplay() const { return replay_; }
  // A searchable result of the rows from the current one to the end, sharing them.
  std::unique_ptr<BufferedQuery> Buffered() const;

  void First() override;

  // First row, in result order, whose leading columns equal `values`. Each number of key
  // columns gets a sorted index of row numbers on its first use.
  bool Locate(const std::vector<Variant>& values) override;

 private:
  BufferedQuery(std::shared_ptr<const ResultRows> rows, size_t firstRow, bool replay);

  bool Step() override;
  const Variant& Cell(int index) const override;
  const std::vector<uint32_t>& IndexOf(size_t keyCount);
  int CompareKey(uint32_t row, const std::vector<Variant>& values) const;

  std::shared_ptr<const ResultRows> rows_;
  size_t first_ = 0;  // where First returns to
  size_t row_ = 0;
  bool replay_ = false;
  std::map<size_t, std::vector<uint32_t>> indexes_;  // by number of key columns
};

}  // namespace nrw
