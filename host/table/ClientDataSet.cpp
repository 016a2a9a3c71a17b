// TnClientDataSet: defining a table, walking it in index order, finding rows by key and
// adding or editing rows. The index lives in RowIndex.h, the conversions of field values in
// FieldConversions.h and the edit state machine in TableState.h.
#include "nrw/ClientDataSet.h"

#include <absl/container/inlined_vector.h>

#include <iterator>

#include "nrw/Exception.h"
#include "nrw/Strings.h"
#include "table/FieldConversions.h"
#include "table/RowIndex.h"
#include "table/TableRows.h"
#include "table/TableState.h"

namespace nrw {

// Keeps an in-memory table whose rows lie in a RowStore and are ordered by a B-tree of row
// addresses. Fields and index names are collected first; CreateDataSet turns them into row offsets
// and key parts and creates the store, after which both are fixed. The methods that move, search
// or add rows check that the table is active and then call PostPending, so a pending edit is dealt
// with before the tree or the position is used. Append and Edit open a row that is then written
// through TnField.
TnClientDataSet::TnClientDataSet() : impl_(std::make_unique<Impl>()) {}

TnClientDataSet::~TnClientDataSet() = default;

void TnClientDataSet::AddField(const std::string& name, TFieldType type, int size) {
  if (impl_->store)
    throw Exception("Cannot add field '" + name + "' to a table already created");
  if (StripBlanks(name).empty())
    throw Exception("A field needs a name");
  if (impl_->Find(name) >= 0)
    throw Exception("Duplicate field name '" + name + "'");
  if (type == TFieldType::String && size < 1)
    throw Exception("Text field '" + name + "' needs a size of at least 1");
  // The offset is not known yet; CreateDataSet assigns it once all fields are defined.
  impl_->fields.push_back(rows::FieldDef{name, type, type == TFieldType::String ? size : 0});
}

void TnClientDataSet::SetIndexFieldNames(const std::string& names) {
  if (impl_->store)
    throw Exception("The index of a table is set before the table is created");
  impl_->indexNames = names;
}

void TnClientDataSet::CreateDataSet() {
  Impl& t = *impl_;
  if (t.store)
    throw Exception("The table is already created");

  // Names are resolved before the table changes, so an unknown one leaves it uncreated and still
  // open to AddField. Blank pieces are skipped: "A; ;B" gives two key fields. With no names the
  // key is empty and rows stand in posting order.
  std::vector<int> keyFields;
  for (const std::string_view piece : SplitByAny(t.indexNames, ";")) {
    const std::string_view name = StripBlanks(piece);
    if (name.empty())
      continue;
    const int index = t.Find(name);
    if (index < 0)
      throw Exception("Field '" + std::string(name) + "' of the index '" + t.indexNames +
                      "' not found");
    keyFields.push_back(index);
  }

  rows::RowLayout layout;
  for (rows::FieldDef& field : t.fields)
    field.offset = field.type == TFieldType::String ? layout.AddText() : layout.AddNumber();
  std::vector<rows::KeyPart> key;
  for (const int index : keyFields) {
    rows::FieldDef& field = t.fields[static_cast<size_t>(index)];
    field.inKey = true;
    key.push_back(rows::KeyPart{field.offset, field.type == TFieldType::String});
  }

  t.key = std::move(key);  // the tree's ordering reads this vector; the tree is empty
  t.keyFields = std::move(keyFields);
  // Set last, because a non-null store is what marks the table as created.
  t.store = std::make_unique<rows::RowStore>(std::move(layout));
}

bool TnClientDataSet::Active() const {
  return impl_->store != nullptr;
}

void TnClientDataSet::First() {
  Impl& t = *impl_;
  t.CheckActive();
  t.PostPending();
  if (t.tree.empty()) {
    t.eof = true;
    return;
  }
  t.Place(t.tree.begin());
}

void TnClientDataSet::Next() {
  Impl& t = *impl_;
  t.CheckActive();
  t.PostPending();
  if (!t.current || t.tree.empty()) {
    t.eof = true;
    return;
  }
  // std::next needs a valid iterator, and those of an absl::btree_set do not survive inserts and
  // erases.
  t.EnsurePosition();
  const auto next = std::next(t.position);
  // Past the last row only the flag changes and `current` stays. With three rows, First and two
  // calls of Next stand on the third; one more call sets Eof.
  if (next == t.tree.end()) {
    t.eof = true;
    return;
  }
  t.Place(next);
  // Rows lie in posting order, not index order: fetch the following row's memory while the
  // caller reads this one.
  const auto after = std::next(next);
  if (after != t.tree.end())
    __builtin_prefetch(after->row);
}

bool TnClientDataSet::Eof() const {
  return impl_->eof;
}

bool TnClientDataSet::IsEmpty() const {
  return RecordCount() == 0;
}

int TnClientDataSet::RecordCount() const {
  // A detached row is missing from the tree but still belongs to the table.
  return static_cast<int>(impl_->tree.size()) + (impl_->detached ? 1 : 0);
}

int TnClientDataSet::FieldCount() const {
  return static_cast<int>(impl_->fields.size());
}

int TnClientDataSet::FindField(std::string_view name) const {
  return impl_->Find(name);
}

int TnClientDataSet::FieldIndex(std::string_view name) const {
  const int index = impl_->Find(name);
  if (index < 0)
    throw Exception("Field '" + std::string(name) + "' not found");
  return index;
}

TnField TnClientDataSet::Fields(int index) {
  impl_->Field(index);
  return TnField(*this, index);
}

TnField TnClientDataSet::FieldByName(std::string_view name) {
  return TnField(*this, FieldIndex(name));
}

bool TnClientDataSet::FindKey(const std::vector<Variant>& values) {
  Impl& t = *impl_;
  t.CheckActive();
  if (values.size() > t.key.size())
    throw Exception("FindKey with " + std::to_string(values.size()) + " values on an index of " +
                    std::to_string(t.key.size()) + " fields");
  t.PostPending();

  // Encoded texts are views into `storage`, and the key points at the `probe` array. Both get
  // their full size at once and must outlive the search, since moving a short string would break
  // its view.
  absl::InlinedVector<std::string, 4> storage(values.size());
  absl::InlinedVector<rows::SlotValue, 4> probe(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    probe[i] =
        rows::Encode(t.fields[static_cast<size_t>(t.keyFields[i])], values[i], storage[i], true);

  const rows::KeyProbe key = t.tree.key_comp().MakeProbe(probe.data(), probe.size());
  // The search stops at the first row not below the values, which may be a greater one, hence the
  // second comparison. Fewer values than index fields compare only the leading fields; no values
  // at all find the first row.
  const auto at = t.tree.lower_bound(key);
  if (at == t.tree.end() || t.tree.key_comp().CompareToProbe(*at, key) != 0)
    return false;
  t.Place(at);
  return true;
}

void TnClientDataSet::InsertRecord(const std::vector<Variant>& values) {
  Impl& t = *impl_;
  t.CheckActive();
  if (values.size() > t.fields.size())
    throw Exception("InsertRecord with " + std::to_string(values.size()) +
                    " values on a table of " + std::to_string(t.fields.size()) + " fields");
  t.PostPending();

  const rows::Row row = t.store->Allocate();
  try {
    // One buffer serves all fields because each text is copied into the row before the next Encode
    // overwrites it. Fields beyond the given values keep the empty state set by Allocate.
    std::string storage;
    for (size_t i = 0; i < values.size(); ++i) {
      const rows::FieldDef& field = t.fields[i];
      const rows::SlotValue value = rows::Encode(field, values[i], storage, false);
      if (field.type == TFieldType::String)
        rows::Text(row, field.offset).assign(value.text);
      else
        rows::Number(row, field.offset) = value.number;
    }
  } catch (...) {
    // The row is not in the tree yet, so giving it back to the store undoes the whole insert.
    t.store->Release(row);
    throw;
  }
  t.Insert(row);
}

void TnClientDataSet::Append() {
  Impl& t = *impl_;
  t.CheckActive();
  t.PostPending();
  // The new row stays outside the tree for now. PostPending has to come first, because this
  // assignment drops the pointer to the previous row.
  t.current = t.store->Allocate();
  t.state = Impl::State::Append;
  t.eof = false;
}

void TnClientDataSet::Edit() {
  Impl& t = *impl_;
  t.CheckActive();
  if (t.state != Impl::State::Browse)
    return;
  if (!t.current)
    throw Exception("Cannot edit a row of an empty table");
  t.state = Impl::State::Edit;
  t.detached = false;
}

void TnClientDataSet::Post() {
  Impl& t = *impl_;
  t.CheckActive();
  t.PostPending();
}

}  // namespace nrw
