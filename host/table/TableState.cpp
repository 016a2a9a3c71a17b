// The edit state machine of an in-memory table and the placing of its current row.
#include "table/TableState.h"

#include "nrw/Exception.h"
#include "nrw/NameCompare.h"

namespace nrw {

void TnClientDataSet::Impl::CheckActive() const {
  if (!store)
    throw Exception("Cannot perform this operation on a table that is not created");
}

const rows::FieldDef& TnClientDataSet::Impl::Field(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= fields.size())
    throw Exception("Field index " + std::to_string(index) + " out of range");
  return fields[static_cast<size_t>(index)];
}

int TnClientDataSet::Impl::Find(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (SameName(fields[i].name, name))
      return static_cast<int>(i);
  }
  return -1;
}

void TnClientDataSet::Impl::Insert(rows::Row row) {
  rows::Sequence(row) = nextSequence++;
  const auto [at, inserted] = tree.insert(rows::Entry{rows::HeadOf(row, key), row});
  ++treeVersion;
  (void)inserted;  // (key, sequence) is unique
  Place(at);
}

// The state changes only once the row is in the tree, so a failed insert leaves the row
// pending rather than lost.
void TnClientDataSet::Impl::PostPending() {
  if (state == State::Append) {
    Insert(current);
    state = State::Browse;
  } else if (state == State::Edit) {
    if (detached) {
      Insert(current);
      detached = false;
    }
    state = State::Browse;
  }
}

rows::Row TnClientDataSet::Impl::WritableRow(const rows::FieldDef& field) {
  if (state == State::Browse || !current)
    throw Exception("Cannot write field '" + field.name +
                    "': the table is not in edit or insert mode");
  return current;
}

// An edited row leaves the tree, with its old key, before its key changes.
void TnClientDataSet::Impl::BeforeKeyChange() {
  if (state == State::Edit && !detached) {
    EnsurePosition();
    tree.erase(position);
    ++treeVersion;
    detached = true;
  }
}

void TnClientDataSet::Impl::WriteNumber(const rows::FieldDef& field, int64_t value) {
  const rows::Row row = WritableRow(field);
  int64_t& slot = rows::Number(row, field.offset);
  if (field.inKey && slot != value)
    BeforeKeyChange();
  slot = value;
}

void TnClientDataSet::Impl::WriteText(const rows::FieldDef& field, std::string_view value) {
  const rows::Row row = WritableRow(field);
  std::string& slot = rows::Text(row, field.offset);
  if (field.inKey && slot != value)
    BeforeKeyChange();
  slot.assign(value);
}

void TnClientDataSet::Impl::Write(const rows::FieldDef& field, const rows::SlotValue& value) {
  if (field.type == TFieldType::String)
    WriteText(field, value.text);
  else
    WriteNumber(field, value.number);
}

}  // namespace nrw
