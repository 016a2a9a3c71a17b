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
  String,   // text of at most `size` characters (code points)
};

class TnClientDataSet;

// Access to one field of the current row of a TnClientDataSet. An empty field reads as 0,
// 0.0 or empty text. Writing a Decimal rounds half away from zero to hundredths and raises
// Exception beyond 18 digits; writing a String longer than its size raises Exception.
class TnField {
 public:
  TnField(TnClientDataSet& table, int index) : table_(&table), index_(index) {}

  int Index() const { return index_; }
  const std::string& Name() const;
  TFieldType DataType() const;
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

class TnClientDataSet {
 public:
  TnClientDataSet();
  ~TnClientDataSet();
  TnClientDataSet(const TnClientDataSet&) = delete;
  TnClientDataSet& operator=(const TnClientDataSet&) = delete;

  // Definition, before CreateDataSet. Field and index names match regardless of case.
  void AddField(const std::string& name, TFieldType type, int size = 0);
  // Field names separated by ';'. Raises at CreateDataSet when a name is not a field.
  void SetIndexFieldNames(const std::string& names);
  // Applies the definitions; the table is then empty and ready for rows.
  void CreateDataSet();

  // Walking, always in index order. Next on the last row sets Eof and leaves it current.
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
  // row where it was, when there is none.
  bool FindKey(const std::vector<Variant>& values);

  // Inserts and posts a row from values in field order; fields not given stay empty.
  void InsertRecord(const std::vector<Variant>& values);
  // Starts a new empty row / edits the current one; Post stores it at its place in index
  // order and keeps it current. Rows with equal keys keep the order they were posted in.
  void Append();
  void Edit();
  void Post();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  friend class TnField;
};

}  // namespace nrw
