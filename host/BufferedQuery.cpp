// In-memory result behind CDS: cells held as variants, row by row; Locate binary-searches a
// stable sort of the row numbers by the leading columns, so among equal keys the first row
// of the result wins.
#include "BufferedQuery.h"

#include <algorithm>
#include <numeric>

#include "FieldText.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"

namespace nrw {

// Copies names and cells, so the source may be destroyed afterwards; it is left at its end.
BufferedQuery::BufferedQuery(TnQuery& source) {
  const int count = source.FieldCount();
  names_.reserve(count);
  for (int i = 0; i < count; ++i)
    names_.push_back(source.FieldName(i));
  // There is no call to First here, so rows the source has already passed are not included.
  for (; !source.Eof(); source.Next()) {
    for (int i = 0; i < count; ++i)
      cells_.push_back(source.AsVariant(i));
    ++rowCount_;
  }
}

// Stops at rowCount_, so further calls at the end change nothing and Eof stays true.
void BufferedQuery::Next() {
  if (row_ < rowCount_)
    ++row_;
}

const std::string& BufferedQuery::FieldName(int index) const {
  if (index < 0 || index >= FieldCount())
    throw Exception("Field index " + std::to_string(index) + " out of range");
  return names_[index];
}

// The typed readers go through here for their checks. The index is tested before the row because
// the second message uses names_[index]. With 3 columns, row 2 and index 1 give cell 2 * 3 + 1 =
// 7.
const Variant& BufferedQuery::Cell(int index) const {
  if (index < 0 || index >= FieldCount())
    throw Exception("Field index " + std::to_string(index) + " out of range");
  if (Eof())
    throw Exception("Field '" + names_[index] + "' read past the end of the result");
  return cells_[row_ * names_.size() + index];
}

bool BufferedQuery::IsNull(int index) const {
  return Cell(index).IsEmpty();
}

int64_t BufferedQuery::AsInteger(int index) const {
  const Variant& cell = Cell(index);
  // Text is parsed by the field helper, which gets the column name; other kinds use the variant's
  // own conversion. Cell has already checked the index, so names_[index] is in range.
  if (cell.kind() == Variant::Kind::Text)
    return FieldTextAsInteger(cell.AsString(), names_[index]);
  return cell.AsInteger();
}

double BufferedQuery::AsFloat(int index) const {
  const Variant& cell = Cell(index);
  if (cell.kind() == Variant::Kind::Text)
    return FieldTextAsFloat(cell.AsString(), names_[index]);
  return cell.AsFloat();
}

std::string BufferedQuery::AsString(int index) const {
  return Cell(index).AsString();
}

TDateTime BufferedQuery::AsDateTime(int index) const {
  const Variant& cell = Cell(index);
  switch (cell.kind()) {
    // A null reads as date 0, so callers that must tell it from a real date 0 need IsNull.
    case Variant::Kind::Empty:
      return 0;
    case Variant::Kind::DateTime:
      return cell.AsDateTime();
    case Variant::Kind::Text:
      return FieldTextAsDateTime(cell.AsString(), names_[index]);
    // Numbers are refused, not taken as a day count.
    default:
      throw EConvertError("Field '" + names_[index] + "': '" + cell.AsString() +
                          "' is not a valid date");
  }
}

Variant BufferedQuery::AsVariant(int index) const {
  return Cell(index);
}

// Negative when the row sorts before the key, 0 when its leading columns all match. Only the first
// values.size() columns count, which is why a shorter key can match several rows.
int BufferedQuery::CompareKey(uint32_t row, const std::vector<Variant>& values) const {
  const Variant* cells = &cells_[row * names_.size()];
  for (size_t i = 0; i < values.size(); ++i) {
    const int order = Variant::Compare(cells[i], values[i]);
    if (order != 0)
      return order;
  }
  return 0;
}

// The cells never change after construction, so an index stays valid once built. Adding another
// entry to the map does not move existing ones, so returned references hold.
const std::vector<uint32_t>& BufferedQuery::IndexOf(size_t keyCount) {
  auto found = indexes_.find(keyCount);
  if (found != indexes_.end())
    return found->second;
  std::vector<uint32_t> order(rowCount_);
  std::iota(order.begin(), order.end(), 0u);
  const size_t width = names_.size();
  // Stability is what makes the first row win: keys B, A, B sort to rows 1, 0, 2, and a search for
  // B lands on row 0, not row 2. The order must come from the same Variant::Compare that
  // CompareKey uses, or the binary search breaks.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (size_t i = 0; i < keyCount; ++i) {
      const int c = Variant::Compare(cells_[a * width + i], cells_[b * width + i]);
      if (c != 0)
        return c < 0;
    }
    return false;
  });
  return indexes_.emplace(keyCount, std::move(order)).first->second;
}

bool BufferedQuery::Locate(const std::vector<Variant>& values) {
  if (values.empty() || values.size() > names_.size())
    throw Exception("Locate needs 1 to " + std::to_string(names_.size()) + " key values, got " +
                    std::to_string(values.size()));
  const std::vector<uint32_t>& index = IndexOf(values.size());
  const auto found = std::lower_bound(
      index.begin(), index.end(), values,
      [&](uint32_t row, const std::vector<Variant>& key) { return CompareKey(row, key) < 0; });
  // lower_bound gives the first row not below the key, which may be a larger one, so equality is
  // tested again. On failure the current row stays where it was.
  if (found == index.end() || CompareKey(*found, values) != 0)
    return false;
  // The position is a result row, not a place in the index, so Next carries on in result order.
  row_ = *found;
  return true;
}

TnQuery& CDS(TnQueryPtr& query) {
  if (!query)
    throw Exception("CDS: the result is empty");
  // An already buffered result is returned as it is, keeping its row and indexes. Otherwise the
  // caller's pointer is replaced and the old query destroyed, so references to it must not be used
  // afterwards.
  if (dynamic_cast<BufferedQuery*>(query.get()) == nullptr)
    query = std::make_unique<BufferedQuery>(*query);
  return *query;
}

}  // namespace nrw
