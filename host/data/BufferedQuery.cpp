// In-memory result behind CDS and behind the replay of a kept result: cells held as
// variants, row by row, shared between the results walking them; Locate binary-searches a
// stable sort of the row numbers by the leading columns, so among equal keys the first row
// of the result wins.
#include "data/BufferedQuery.h"

#include <algorithm>
#include <numeric>

#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw {

BufferedQuery::BufferedQuery(TnQuery& source) {
  // Filled through a non-const pointer, then kept as const, because several results may walk the
  // same rows and none may change them.
  auto rows = std::make_shared<ResultRows>();
  const int count = source.FieldCount();
  rows->names.reserve(count);
  for (int i = 0; i < count; ++i)
    rows->names.push_back(source.FieldName(i));
  for (; !source.Eof(); source.Next()) {
    for (int i = 0; i < count; ++i)
      rows->cells.push_back(source.AsVariant(i));
    ++rows->rowCount;
  }
  rows_ = std::move(rows);
  Start(rows_->names, rows_->rowCount > 0);
}

// first_ and row_ start equal: First returns to firstRow, and earlier rows stay out of reach. A
// firstRow at or past the end gives an empty result.
BufferedQuery::BufferedQuery(std::shared_ptr<const ResultRows> rows, size_t firstRow, bool replay)
    : rows_(std::move(rows)), first_(firstRow), row_(firstRow), replay_(replay) {
  Start(rows_->names, row_ < rows_->rowCount);
}

// Uses new because make_unique cannot reach the private constructor.
std::unique_ptr<BufferedQuery> BufferedQuery::Replay(std::shared_ptr<const ResultRows> rows) {
  return std::unique_ptr<BufferedQuery>(new BufferedQuery(std::move(rows), 0, true));
}

// Starts at the current row, as buffering a streamed result would, and copies no cells. The new
// object has its own position and indexes.
std::unique_ptr<BufferedQuery> BufferedQuery::Buffered() const {
  return std::unique_ptr<BufferedQuery>(new BufferedQuery(rows_, row_, false));
}

// Moves first, then reports whether a row is there.
bool BufferedQuery::Step() {
  return ++row_ < rows_->rowCount;
}

void BufferedQuery::First() {
  // A replay leaves the decision to the forward-only base, so that it behaves like the streamed
  // result it stands for.
  if (replay_) {
    ForwardOnlyQuery::First();
    return;
  }
  row_ = first_;
  Restart(row_ < rows_->rowCount);
}

// Checks nothing itself: the index and the current row must already be in range.
const Variant& BufferedQuery::Cell(int index) const {
  return rows_->cells[row_ * rows_->names.size() + static_cast<size_t>(index)];
}

int BufferedQuery::CompareKey(uint32_t row, const std::vector<Variant>& values) const {
  const size_t start = row * rows_->names.size();
  for (size_t i = 0; i < values.size(); ++i) {
    const int order = Variant::Compare(rows_->cells[start + i], values[i]);
    if (order != 0)
      return order;
  }
  return 0;
}

const std::vector<uint32_t>& BufferedQuery::IndexOf(size_t keyCount) {
  auto found = indexes_.find(keyCount);
  if (found != indexes_.end())
    return found->second;
  // Only rows from first_ on are indexed, so Locate cannot find those passed before Buffered. With
  // 10 rows and first_ 4 there are 6 entries, 4 to 9. They are row numbers in the shared cells,
  // not offsets from first_, so CompareKey and row_ use them directly.
  std::vector<uint32_t> order(rows_->rowCount - first_);
  std::iota(order.begin(), order.end(), static_cast<uint32_t>(first_));
  const std::deque<Variant>& cells = rows_->cells;
  const size_t width = rows_->names.size();
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (size_t i = 0; i < keyCount; ++i) {
      const int c = Variant::Compare(cells[a * width + i], cells[b * width + i]);
      if (c != 0)
        return c < 0;
    }
    return false;
  });
  return indexes_.emplace(keyCount, std::move(order)).first->second;
}

bool BufferedQuery::Locate(const std::vector<Variant>& values) {
  // The base version throws and points to CDS, just as for a streamed result.
  if (replay_)
    return TnQuery::Locate(values);
  const size_t width = rows_->names.size();
  if (values.empty() || values.size() > width)
    throw Exception("Locate needs 1 to " + std::to_string(width) + " key values, got " +
                    std::to_string(values.size()));
  const std::vector<uint32_t>& index = IndexOf(values.size());
  const auto found = std::lower_bound(
      index.begin(), index.end(), values,
      [&](uint32_t row, const std::vector<Variant>& key) { return CompareKey(row, key) < 0; });
  if (found == index.end() || CompareKey(*found, values) != 0)
    return false;
  row_ = *found;
  // The walk may already have ended, so the base must be told that a row is current again; without
  // this, a hit after the end would still look finished.
  Restart(true);
  return true;
}

TnQuery& CDS(TnQueryPtr& query) {
  if (!query)
    throw Exception(Tr("CDS: the result is empty"));
  if (auto* buffered = dynamic_cast<BufferedQuery*>(query.get())) {
    // A replay is swapped for a searchable result from its current row on. The shared pointer
    // keeps the rows alive when the assignment destroys the replay. A result that is already
    // searchable keeps its position.
    if (buffered->IsReplay())
      query = buffered->Buffered();
    return *query;
  }
  query = std::make_unique<BufferedQuery>(*query);
  return *query;
}

}  // namespace nrw
