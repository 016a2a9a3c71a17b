// TnClientDataSet: an in-memory table kept in index order, with named typed fields, lookup
// by leading index values, and a current row. The work tables of a report run are made of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/Variant.h"

namespace nrw {

enum class TFieldType {
  Integer,  // 32-bit signed
  Decimal,  // fixed point, 18 digits of which 2 after the point, held as hundredths
  String,   // text of at most `size` characters (UTF-8 code points)
};

class TnClientDataSet;

// Access to one field of the current row of a TnClientDataSet: a small handle, cheap to
// copy, valid as long as its table. With no current row (empty table) every field reads
// as empty.
//
// Reading: an empty field reads as 0, 0.0, 0 hundredths or empty text and as an empty
// Variant. An Integer reads as its digits ("-12"); a Decimal as plain digits with '.' and
// two decimals ("12.50", "-0.05"), as its exact hundredths, as the nearest double, and as
// an integer rounded half away from zero. A String converts strictly (EConvertError).
//
// Writing, only between Append/Edit and Post (Exception otherwise):
// - Decimal: values are brought to hundredths by rounding half away from zero. A double
//   is rounded from its shortest round-trip decimal text (std::to_chars), so the digits
//   one sees are the digits rounded: 0.125 -> 0.13, 1.005 -> 1.01, 2.675 -> 2.68, and
//   AsFloat() + 5.50 on 10.25 gives exactly 15.75. Text is parsed exactly ("12.345" ->
//   12.35). More than 18 digits (16 before the point) raises Exception; NaN and
//   infinities too.
// - Integer: text converts strictly (EConvertError); doubles and hundredths round half
//   away from zero; a value outside 32 bits raises Exception.
// - String: more characters than the field's size raises Exception; the text is never
//   cut. Numbers are written as their text. Empty text leaves the field empty.
class TnField {
 public:
  TnField(TnClientDataSet& table, int index) : table_(&table), index_(index) {}

  int Index() const { return index_; }
  const std::string& Name() const;
  TFieldType DataType() const;
  int Size() const;  // characters of a String field, 0 for the others
  bool IsNull() const;

  int AsInteger() const;
  double AsFloat() const;
  int64_t AsHundredths() const;  // Decimal fields: the exact stored value
  std::string AsString() const;
  Variant AsVariant() const;

  void SetInteger(int value);
  void SetFloat(double value);
  void SetHundredths(int64_t value);
  void SetString(std::string_view value);
  void SetVariant(const Variant& value);
  void Clear();

 private:
  TnClientDataSet* table_;
  int index_;
};

// Rows are always in index order: Integer and Decimal fields as numbers, String fields by
// their bytes, empty values first; rows with equal index keys stay in the order they were
// posted. Lookups and inserts take O(log n).
//
// States: browsing, appending (after Append) and editing (after Edit). Moving (First, Next,
// FindKey), Append and InsertRecord first post a row being appended or edited.
class TnClientDataSet {
 public:
  TnClientDataSet();
  ~TnClientDataSet();
  TnClientDataSet(const TnClientDataSet&) = delete;
  TnClientDataSet& operator=(const TnClientDataSet&) = delete;

  // Definition, before CreateDataSet. Field and index names match regardless of case; a
  // String field needs a size of at least 1.
  void AddField(const std::string& name, TFieldType type, int size = 0);
  // Field names separated by ';' (blanks around them and empty names are ignored). May be
  // set before the fields are added; raises at CreateDataSet when a name is not a field.
  void SetIndexFieldNames(const std::string& names);
  // Applies the definitions; the table is then empty and ready for rows.
  void CreateDataSet();
  bool Active() const;

  // Walking, always in index order. Next on the last row sets Eof and leaves it current.
  // On an empty table Eof is true at once.
  void First();
  void Next();
  bool Eof() const;
  bool IsEmpty() const;
  int RecordCount() const;

  int FieldCount() const;
  // Position of a field, -1 when there is none.
  int FindField(std::string_view name) const;
  // Position of a field; raises Exception naming the field when there is none.
  int FieldIndex(std::string_view name) const;
  TnField Fields(int index);
  TnField FieldByName(std::string_view name);

  // Finds the first row whose leading index fields equal `values` (all index fields: the
  // row with exactly that key) and makes it current. Returns false, leaving the current
  // row where it was, when there is none. Each value is compared as the field's type,
  // converted as writing it would convert it: 5 finds a Decimal holding 5.00.
  bool FindKey(const std::vector<Variant>& values);

  // Inserts and posts a row from values in field order; fields not given stay empty. The
  // new row becomes current.
  void InsertRecord(const std::vector<Variant>& values);
  // Starts a new empty row / edits the current one; Post stores it at its place in index
  // order and keeps it current. A row whose key was edited moves to its new place, after
  // the rows of equal key. Rows with equal keys keep the order they were posted in. Post
  // while browsing does nothing.
  void Append();
  void Edit();
  void Post();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  friend class TnField;
};

}  // namespace nrw
