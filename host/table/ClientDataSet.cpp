// The in-memory indexed table: field definitions, the B-tree index over stable rows, the
// current-row position, and the typed reading and writing of fields.
//
// The index is an absl::btree_set of entries, each a row address with the head of the row's
// key (KeyHead.h), ordered by the index fields and then by posting sequence: equal keys keep
// their posting order and every entry is unique. The head settles most comparisons inside
// the B-tree node without reading the row. The current row is held both
// as its address and as a B-tree iterator; the iterator is trusted only while the tree has
// not changed since it was taken, and found again from the row (O(log n)) otherwise.
#include "nrw/ClientDataSet.h"

#include <absl/container/btree_set.h>
#include <absl/container/inlined_vector.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "nrw/Exception.h"
#include "nrw/Format.h"
#include "nrw/NameCompare.h"
#include "table/KeyHead.h"
#include "table/TableRows.h"
#include "text/DecimalText.h"

namespace nrw {

using rows::kEmpty;
using rows::Row;

namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

size_t CountCodePoints(std::string_view text) {
  size_t count = 0;
  for (const char c : text)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

struct FieldDef {
  std::string name;
  TFieldType type;
  int size;
  uint32_t offset = 0;
  bool inKey = false;
};

// One index field as the ordering sees it.
struct KeyPart {
  uint32_t offset;
  bool text;
};

// A lookup value already converted to its field's representation.
struct KeyValue {
  int64_t number = kEmpty;
  std::string_view text;
};

// Lookup values with the head of their encoding. `mask` keeps the bytes the values fill;
// when `truncated`, they fill the whole head and more.
struct KeyProbe {
  rows::KeyHead head;
  rows::KeyHead mask;
  bool truncated;
  const KeyValue* values;
  size_t count;
};

struct Entry {
  rows::KeyHead head;
  Row row;
};

int CompareNumbers(int64_t a, int64_t b) {
  return (a > b) - (a < b);
}

int CompareTexts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return (c > 0) - (c < 0);
}

rows::KeyHead HeadOf(Row row, const std::vector<KeyPart>& parts) {
  rows::KeyHeadWriter writer;
  for (const KeyPart& part : parts) {
    if (writer.Full())
      break;
    if (part.text)
      writer.PutText(rows::Text(row, part.offset));
    else
      writer.PutNumber(rows::Number(row, part.offset));
  }
  return writer.Head();
}

uint64_t LeadingBytesMask(int bytes) {
  if (bytes <= 0)
    return 0;
  if (bytes >= 8)
    return ~uint64_t{0};
  return ~uint64_t{0} << (8 * (8 - bytes));
}

class RowOrder {
 public:
  using is_transparent = void;

  explicit RowOrder(const std::vector<KeyPart>* parts) : parts_(parts) {}

  bool operator()(const Entry& a, const Entry& b) const {
    if (a.head.hi != b.head.hi)
      return a.head.hi < b.head.hi;
    if (a.head.lo != b.head.lo)
      return a.head.lo < b.head.lo;
    return RowsLess(a.row, b.row);
  }
  // A probe stands before every row whose leading fields equal it, so lower_bound finds the
  // first of them.
  bool operator()(const Entry& entry, const KeyProbe& probe) const {
    return CompareToProbe(entry, probe) < 0;
  }
  bool operator()(const KeyProbe& probe, const Entry& entry) const {
    return CompareToProbe(entry, probe) >= 0;
  }

  // Compares the leading fields of `entry` with the probe's values.
  int CompareToProbe(const Entry& entry, const KeyProbe& probe) const {
    const uint64_t hi = entry.head.hi & probe.mask.hi;
    if (hi != probe.head.hi)
      return hi < probe.head.hi ? -1 : 1;
    const uint64_t lo = entry.head.lo & probe.mask.lo;
    if (lo != probe.head.lo)
      return lo < probe.head.lo ? -1 : 1;
    // Encodings are self-delimiting: equal bytes covering all the values mean equal values.
    if (!probe.truncated)
      return 0;
    for (size_t i = 0; i < probe.count; ++i) {
      const KeyPart& part = (*parts_)[i];
      const int c =
          part.text ? CompareTexts(rows::Text(entry.row, part.offset), probe.values[i].text)
                    : CompareNumbers(rows::Number(entry.row, part.offset), probe.values[i].number);
      if (c != 0)
        return c;
    }
    return 0;
  }

  KeyProbe MakeProbe(const KeyValue* values, size_t count) const {
    rows::KeyHeadWriter writer;
    bool truncated = false;
    for (size_t i = 0; i < count; ++i) {
      if (writer.Full()) {
        truncated = true;
        break;
      }
      if ((*parts_)[i].text)
        writer.PutText(values[i].text);
      else
        writer.PutNumber(values[i].number);
    }
    const int used = writer.Used();
    return KeyProbe{writer.Head(),
                    rows::KeyHead{LeadingBytesMask(used), LeadingBytesMask(used - 8)},
                    truncated || writer.Truncated(), values, count};
  }

 private:
  bool RowsLess(Row a, Row b) const {
    for (const KeyPart& part : *parts_) {
      const int c =
          part.text ? CompareTexts(rows::Text(a, part.offset), rows::Text(b, part.offset))
                    : CompareNumbers(rows::Number(a, part.offset), rows::Number(b, part.offset));
      if (c != 0)
        return c < 0;
    }
    return rows::Sequence(a) < rows::Sequence(b);
  }

  const std::vector<KeyPart>* parts_;
};

using RowTree = absl::btree_set<Entry, RowOrder>;

[[noreturn]] void ThrowOutOfRange(std::string_view what, const FieldDef& field) {
  throw Exception("Value " + std::string(what) + " is out of range for field '" + field.name + "'");
}

int64_t CheckedInteger(int64_t value, const FieldDef& field) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    ThrowOutOfRange(std::to_string(value), field);
  return value;
}

int64_t RoundedInteger(double value, const FieldDef& field) {
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.5) {
    const Variant text(value);
    ThrowOutOfRange(text.AsString(), field);
  }
  return CheckedInteger(std::llround(value), field);
}

// Hundredths to a whole number, half away from zero.
int64_t RoundedHundredths(int64_t hundredths) {
  return hundredths >= 0 ? (hundredths + 50) / 100 : (hundredths - 50) / 100;
}

std::string_view CheckedText(std::string_view text, const FieldDef& field) {
  const size_t length = CountCodePoints(text);
  if (length > static_cast<size_t>(field.size))
    throw Exception("Text '" + std::string(text) + "' of " + std::to_string(length) +
                    " characters is too long for field '" + field.name + "' of " +
                    std::to_string(field.size));
  return text;
}

// Converts `value` to the representation of `field` as writing it would. A text produced
// by the conversion lives in `storage`. For a lookup the text length is not checked: a too
// long text simply matches nothing.
KeyValue Encode(const FieldDef& field, const Variant& value, std::string& storage, bool lookup) {
  KeyValue result;
  const Variant::Kind kind = value.kind();
  if (kind == Variant::Kind::Empty)
    return result;
  switch (field.type) {
    case TFieldType::Integer:
      if (kind == Variant::Kind::Integer) {
        result.number = CheckedInteger(value.AsInteger(), field);
      } else if (kind == Variant::Kind::Text) {
        storage = value.AsString();
        if (!storage.empty())
          result.number = StrToInt(storage);
      } else {
        result.number = RoundedInteger(value.AsFloat(), field);
      }
      break;
    case TFieldType::Decimal:
      if (kind == Variant::Kind::Integer) {
        result.number = decimal::HundredthsFromWhole(value.AsInteger(), field.name);
      } else if (kind == Variant::Kind::Text) {
        storage = value.AsString();
        if (!storage.empty())
          result.number = decimal::ParseHundredths(storage, field.name);
      } else {
        result.number = decimal::HundredthsFromDouble(value.AsFloat(), field.name);
      }
      break;
    case TFieldType::String:
      storage = value.AsString();
      result.text = lookup ? std::string_view(storage) : CheckedText(storage, field);
      break;
  }
  return result;
}

}  // namespace

struct TnClientDataSet::Impl {
  enum class State { Browse, Append, Edit };

  std::vector<FieldDef> fields;
  std::string indexNames;
  std::vector<KeyPart> key;
  std::vector<int> keyFields;
  std::unique_ptr<rows::RowStore> store;
  RowTree tree{RowOrder{&key}};

  Row current = nullptr;
  RowTree::iterator position;
  uint64_t positionVersion = 0;
  uint64_t treeVersion = 1;
  State state = State::Browse;
  bool detached = false;  // the edited row left the tree when its key was changed
  bool eof = true;
  uint64_t nextSequence = 1;

  void CheckActive() const {
    if (!store)
      throw Exception("Cannot perform this operation on a table that is not created");
  }

  const FieldDef& Field(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= fields.size())
      throw Exception("Field index " + std::to_string(index) + " out of range");
    return fields[static_cast<size_t>(index)];
  }

  int Find(std::string_view name) const {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (SameName(fields[i].name, name))
        return static_cast<int>(i);
    }
    return -1;
  }

  void Place(RowTree::iterator at) {
    position = at;
    positionVersion = treeVersion;
    current = at->row;
    eof = false;
  }

  void EnsurePosition() {
    if (positionVersion != treeVersion) {
      position = tree.find(Entry{HeadOf(current, key), current});
      positionVersion = treeVersion;
    }
  }

  void Insert(Row row) {
    rows::Sequence(row) = nextSequence++;
    const auto [at, inserted] = tree.insert(Entry{HeadOf(row, key), row});
    ++treeVersion;
    (void)inserted;  // (key, sequence) is unique
    Place(at);
  }

  // The state changes only once the row is in the tree, so a failed insert leaves the row
  // pending rather than lost.
  void PostPending() {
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

  Row WritableRow(const FieldDef& field) {
    if (state == State::Browse || !current)
      throw Exception("Cannot write field '" + field.name +
                      "': the table is not in edit or insert mode");
    return current;
  }

  // An edited row leaves the tree, with its old key, before its key changes.
  void BeforeKeyChange() {
    if (state == State::Edit && !detached) {
      EnsurePosition();
      tree.erase(position);
      ++treeVersion;
      detached = true;
    }
  }

  void WriteNumber(const FieldDef& field, int64_t value) {
    const Row row = WritableRow(field);
    int64_t& slot = rows::Number(row, field.offset);
    if (field.inKey && slot != value)
      BeforeKeyChange();
    slot = value;
  }

  void WriteText(const FieldDef& field, std::string_view value) {
    const Row row = WritableRow(field);
    std::string& slot = rows::Text(row, field.offset);
    if (field.inKey && slot != value)
      BeforeKeyChange();
    slot.assign(value);
  }

  void Write(const FieldDef& field, const KeyValue& value) {
    if (field.type == TFieldType::String)
      WriteText(field, value.text);
    else
      WriteNumber(field, value.number);
  }
};

// ---- TnField ----------------------------------------------------------------------------

const std::string& TnField::Name() const {
  return table_->impl_->Field(index_).name;
}

TFieldType TnField::DataType() const {
  return table_->impl_->Field(index_).type;
}

int TnField::Size() const {
  return table_->impl_->Field(index_).size;
}

bool TnField::IsNull() const {
  const auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  if (!t.current)
    return true;
  return field.type == TFieldType::String ? rows::Text(t.current, field.offset).empty()
                                          : rows::Number(t.current, field.offset) == kEmpty;
}

int TnField::AsInteger() const {
  const auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  if (!t.current)
    return 0;
  switch (field.type) {
    case TFieldType::Integer: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0 : static_cast<int>(value);
    }
    case TFieldType::Decimal: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0
                             : static_cast<int>(CheckedInteger(RoundedHundredths(value), field));
    }
    case TFieldType::String: {
      const std::string& text = rows::Text(t.current, field.offset);
      return text.empty() ? 0 : StrToInt(text);
    }
  }
  return 0;
}

double TnField::AsFloat() const {
  const auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  if (!t.current)
    return 0.0;
  switch (field.type) {
    case TFieldType::Integer: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0.0 : static_cast<double>(value);
    }
    case TFieldType::Decimal: {
      // Exact hundredths below 2^53, so this is the double nearest to the decimal.
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0.0 : static_cast<double>(value) / 100.0;
    }
    case TFieldType::String: {
      const std::string& text = rows::Text(t.current, field.offset);
      return text.empty() ? 0.0 : Variant(text).AsFloat();
    }
  }
  return 0.0;
}

int64_t TnField::AsHundredths() const {
  const auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  if (!t.current)
    return 0;
  switch (field.type) {
    case TFieldType::Integer: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0 : value * 100;
    }
    case TFieldType::Decimal: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0 : value;
    }
    case TFieldType::String: {
      const std::string& text = rows::Text(t.current, field.offset);
      return text.empty() ? 0 : decimal::ParseHundredths(text, field.name);
    }
  }
  return 0;
}

std::string TnField::AsString() const {
  const auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  if (!t.current)
    return {};
  if (field.type == TFieldType::String)
    return rows::Text(t.current, field.offset);
  const int64_t value = rows::Number(t.current, field.offset);
  if (value == kEmpty)
    return {};
  return field.type == TFieldType::Integer ? std::to_string(value)
                                           : decimal::FormatHundredths(value);
}

Variant TnField::AsVariant() const {
  const auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  if (!t.current)
    return {};
  if (field.type == TFieldType::String) {
    const std::string& text = rows::Text(t.current, field.offset);
    return text.empty() ? Variant() : Variant(text);
  }
  const int64_t value = rows::Number(t.current, field.offset);
  if (value == kEmpty)
    return {};
  return field.type == TFieldType::Integer ? Variant(static_cast<int>(value))
                                           : Variant(static_cast<double>(value) / 100.0);
}

void TnField::SetInteger(int value) {
  auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  switch (field.type) {
    case TFieldType::Integer:
      t.WriteNumber(field, value);
      break;
    case TFieldType::Decimal:
      t.WriteNumber(field, static_cast<int64_t>(value) * 100);
      break;
    case TFieldType::String:
      t.WriteText(field, CheckedText(std::to_string(value), field));
      break;
  }
}

void TnField::SetFloat(double value) {
  auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  switch (field.type) {
    case TFieldType::Integer:
      t.WriteNumber(field, RoundedInteger(value, field));
      break;
    case TFieldType::Decimal:
      t.WriteNumber(field, decimal::HundredthsFromDouble(value, field.name));
      break;
    case TFieldType::String:
      t.WriteText(field, CheckedText(Variant(value).AsString(), field));
      break;
  }
}

void TnField::SetHundredths(int64_t value) {
  auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  decimal::CheckHundredths(value, field.name);
  switch (field.type) {
    case TFieldType::Integer:
      t.WriteNumber(field, CheckedInteger(RoundedHundredths(value), field));
      break;
    case TFieldType::Decimal:
      t.WriteNumber(field, value);
      break;
    case TFieldType::String:
      t.WriteText(field, CheckedText(decimal::FormatHundredths(value), field));
      break;
  }
}

void TnField::SetString(std::string_view value) {
  auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  switch (field.type) {
    case TFieldType::Integer:
      t.WriteNumber(field, value.empty() ? kEmpty : StrToInt(std::string(value)));
      break;
    case TFieldType::Decimal:
      t.WriteNumber(field, value.empty() ? kEmpty : decimal::ParseHundredths(value, field.name));
      break;
    case TFieldType::String:
      t.WriteText(field, CheckedText(value, field));
      break;
  }
}

void TnField::SetVariant(const Variant& value) {
  auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  std::string storage;
  t.Write(field, Encode(field, value, storage, false));
}

void TnField::Clear() {
  auto& t = *table_->impl_;
  const FieldDef& field = t.Field(index_);
  if (field.type == TFieldType::String)
    t.WriteText(field, {});
  else
    t.WriteNumber(field, kEmpty);
}

// ---- TnClientDataSet --------------------------------------------------------------------

TnClientDataSet::TnClientDataSet() : impl_(std::make_unique<Impl>()) {}

TnClientDataSet::~TnClientDataSet() = default;

void TnClientDataSet::AddField(const std::string& name, TFieldType type, int size) {
  if (impl_->store)
    throw Exception("Cannot add field '" + name + "' to a table already created");
  if (TrimBlanks(name).empty())
    throw Exception("A field needs a name");
  if (impl_->Find(name) >= 0)
    throw Exception("Duplicate field name '" + name + "'");
  if (type == TFieldType::String && size < 1)
    throw Exception("Text field '" + name + "' needs a size of at least 1");
  impl_->fields.push_back(FieldDef{name, type, type == TFieldType::String ? size : 0});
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

  std::vector<int> keyFields;
  std::string_view rest = t.indexNames;
  while (!rest.empty()) {
    const size_t semicolon = rest.find(';');
    const std::string_view name = TrimBlanks(rest.substr(0, semicolon));
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    if (name.empty())
      continue;
    const int index = t.Find(name);
    if (index < 0)
      throw Exception("Field '" + std::string(name) + "' of the index '" + t.indexNames +
                      "' not found");
    keyFields.push_back(index);
  }

  rows::RowLayout layout;
  for (FieldDef& field : t.fields)
    field.offset = field.type == TFieldType::String ? layout.AddText() : layout.AddNumber();
  std::vector<KeyPart> key;
  for (const int index : keyFields) {
    FieldDef& field = t.fields[static_cast<size_t>(index)];
    field.inKey = true;
    key.push_back(KeyPart{field.offset, field.type == TFieldType::String});
  }

  t.key = std::move(key);  // the tree's ordering reads this vector; the tree is empty
  t.keyFields = std::move(keyFields);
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
  t.EnsurePosition();
  const auto next = std::next(t.position);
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

  absl::InlinedVector<std::string, 4> storage(values.size());
  absl::InlinedVector<KeyValue, 4> probe(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    probe[i] = Encode(t.fields[static_cast<size_t>(t.keyFields[i])], values[i], storage[i], true);

  const KeyProbe key = t.tree.key_comp().MakeProbe(probe.data(), probe.size());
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

  const Row row = t.store->Allocate();
  try {
    std::string storage;
    for (size_t i = 0; i < values.size(); ++i) {
      const FieldDef& field = t.fields[i];
      const KeyValue value = Encode(field, values[i], storage, false);
      if (field.type == TFieldType::String)
        rows::Text(row, field.offset).assign(value.text);
      else
        rows::Number(row, field.offset) = value.number;
    }
  } catch (...) {
    t.store->Release(row);
    throw;
  }
  t.Insert(row);
}

void TnClientDataSet::Append() {
  Impl& t = *impl_;
  t.CheckActive();
  t.PostPending();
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
