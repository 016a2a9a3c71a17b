// What every result walked from its first row to its end shares, whatever holds its rows:
// Eof and Next, First only before the first Next, the column names and their index checks,
// and no read past the end. An engine supplies the step to the next row and the cells of
// the current one; a result that fails while stepping is at its end. VariantCellsQuery is
// the same for rows held as Variants (a worker's blocks, a kept result).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nrw/Connection.h"

namespace nrw {

class ForwardOnlyQuery : public TnQuery {
 public:
  bool Eof() const final { return eof_; }
  void Next() final;
  // Raises once Next was called; does nothing before.
  void First() override;

  int FieldCount() const final { return static_cast<int>(names_.size()); }
  const std::string& FieldName(int index) const final;

  bool IsNull(int index) const final;
  int64_t AsInteger(int index) const final;
  double AsFloat(int index) const final;
  std::string AsString(int index) const final;
  TDateTime AsDateTime(int index) const final;
  Variant AsVariant(int index) const final;

 protected:
  ForwardOnlyQuery() = default;
  // The columns, then whether the result has a first row; called once, by the constructor
  // of the engine's result once its first row is there.
  void Start(std::vector<std::string> names, bool hasRow);
  // Back to a row of the result again (a buffered result's First): `hasRow` as in Start.
  void Restart(bool hasRow);
  const std::string& Name(int index) const { return names_[index]; }

  // To the next row; false at the end. Raising ends the result too.
  virtual bool Step() = 0;
  // The cells of the current row; `index` is a valid column.
  virtual bool CellIsNull(int index) const = 0;
  virtual int64_t CellAsInteger(int index) const = 0;
  virtual double CellAsFloat(int index) const = 0;
  virtual std::string CellAsString(int index) const = 0;
  virtual TDateTime CellAsDateTime(int index) const = 0;
  virtual Variant CellAsVariant(int index) const = 0;

 private:
  // Raises unless a row is current and `index` names a column.
  void CheckRead(int index) const;

  std::vector<std::string> names_;
  bool eof_ = true;
  bool moved_ = false;
};

// A forward-only result whose cells are Variants, read as the database's own result reads
// them (CellValues.h).
class VariantCellsQuery : public ForwardOnlyQuery {
 protected:
  virtual const Variant& Cell(int index) const = 0;

 private:
  bool CellIsNull(int index) const final;
  int64_t CellAsInteger(int index) const final;
  double CellAsFloat(int index) const final;
  std::string CellAsString(int index) const final;
  TDateTime CellAsDateTime(int index) const final;
  Variant CellAsVariant(int index) const final;
};

}  // namespace nrw
