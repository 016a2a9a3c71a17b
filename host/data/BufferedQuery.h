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

#include "nrw/Connection.h"

namespace nrw {

// The rows of a result, cell by cell, row after row. A deque grows without moving what it
// holds, so reading a result in costs no more than the result itself at any moment.
struct ResultRows {
  std::vector<std::string> names;
  std::deque<Variant> cells;
  size_t rowCount = 0;
};

class BufferedQuery final : public TnQuery {
 public:
  // Reads `source` from its current row to its end.
  explicit BufferedQuery(TnQuery& source);

  // Walks `rows` as the streamed result they were read from: forward, First only before the
  // first Next, no Locate (Buffered, through CDS, makes it searchable).
  static std::unique_ptr<BufferedQuery> Replay(std::shared_ptr<const ResultRows> rows);
  bool IsReplay() const { return replay_; }
  // A searchable result of the rows from the current one to the end, sharing them.
  std::unique_ptr<BufferedQuery> Buffered() const;

  bool Eof() const override { return row_ >= rows_->rowCount; }
  void Next() override;
  void First() override;

  int FieldCount() const override { return static_cast<int>(rows_->names.size()); }
  const std::string& FieldName(int index) const override;

  bool IsNull(int index) const override;
  int64_t AsInteger(int index) const override;
  double AsFloat(int index) const override;
  std::string AsString(int index) const override;
  TDateTime AsDateTime(int index) const override;
  Variant AsVariant(int index) const override;

  // First row, in result order, whose leading columns equal `values`. Each number of key
  // columns gets a sorted index of row numbers on its first use.
  bool Locate(const std::vector<Variant>& values) override;

 private:
  BufferedQuery(std::shared_ptr<const ResultRows> rows, size_t firstRow, bool replay);

  const Variant& Cell(int index) const;
  const std::vector<uint32_t>& IndexOf(size_t keyCount);
  int CompareKey(uint32_t row, const std::vector<Variant>& values) const;

  std::shared_ptr<const ResultRows> rows_;
  size_t first_ = 0;  // where First returns to
  size_t row_ = 0;
  bool replay_ = false;
  bool moved_ = false;
  std::map<size_t, std::vector<uint32_t>> indexes_;  // by number of key columns
};

}  // namespace nrw
