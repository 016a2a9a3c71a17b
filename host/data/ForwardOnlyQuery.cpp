// The rules every forward-only result keeps, written once.
#include "data/ForwardOnlyQuery.h"

#include "data/CellValues.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw {

// Keeps the position of a result in two flags, eof_ and moved_, and puts one check in front of
// each cell read. The engine calls Start once its first row is there; Next then asks Step for each
// further row. Public readers such as AsInteger pass CheckRead and go on to the engine's cell
// methods, which VariantCellsQuery answers from a single Cell through the CellValues functions.
void ForwardOnlyQuery::Start(std::vector<std::string> names, bool hasRow) {
  names_ = std::move(names);
  eof_ = !hasRow;
}

// Clearing moved_ makes First allowed again, as after Start.
void ForwardOnlyQuery::Restart(bool hasRow) {
  eof_ = !hasRow;
  moved_ = false;
}

void ForwardOnlyQuery::Next() {
  if (eof_)
    return;
  // Set before Step, so First is refused even after a step that failed. Next on an ended result
  // returns earlier and leaves it alone: an empty result still accepts First.
  moved_ = true;
  try {
    eof_ = !Step();
  } catch (...) {
    // The row may be half replaced after a failed step; marking the end keeps a caller that
    // catches the exception from reading it.
    eof_ = true;
    throw;
  }
}

void ForwardOnlyQuery::First() {
  if (moved_)
    throw Exception(Tr("A streaming result cannot return to its first row (use CDS to buffer it)"));
}

const std::string& ForwardOnlyQuery::FieldName(int index) const {
  if (index < 0 || index >= FieldCount())
    throw Exception(TrFormat("Field index {} out of range", index));
  return names_[index];
}

void ForwardOnlyQuery::CheckRead(int index) const {
  // The index comes first because the message for a read past the end looks up the column's name
  // with it.
  if (index < 0 || index >= FieldCount())
    throw Exception(TrFormat("Field index {} out of range", index));
  if (eof_)
    throw Exception(TrFormat("Field '{}' read past the end of the result", names_[index]));
}

bool ForwardOnlyQuery::IsNull(int index) const {
  CheckRead(index);
  return CellIsNull(index);
}

int64_t ForwardOnlyQuery::AsInteger(int index) const {
  CheckRead(index);
  return CellAsInteger(index);
}

double ForwardOnlyQuery::AsFloat(int index) const {
  CheckRead(index);
  return CellAsFloat(index);
}

std::string ForwardOnlyQuery::AsString(int index) const {
  CheckRead(index);
  return CellAsString(index);
}

TDateTime ForwardOnlyQuery::AsDateTime(int index) const {
  CheckRead(index);
  return CellAsDateTime(index);
}

Variant ForwardOnlyQuery::AsVariant(int index) const {
  CheckRead(index);
  return CellAsVariant(index);
}

bool VariantCellsQuery::CellIsNull(int index) const {
  return Cell(index).IsEmpty();
}

int64_t VariantCellsQuery::CellAsInteger(int index) const {
  // The nrw:: is needed: inside the class the plain name finds the member with the same name,
  // which hides the free function.
  return nrw::CellAsInteger(Cell(index), Name(index));
}

double VariantCellsQuery::CellAsFloat(int index) const {
  return nrw::CellAsFloat(Cell(index), Name(index));
}

std::string VariantCellsQuery::CellAsString(int index) const {
  return Cell(index).AsString();
}

TDateTime VariantCellsQuery::CellAsDateTime(int index) const {
  return nrw::CellAsDateTime(Cell(index), Name(index));
}

Variant VariantCellsQuery::CellAsVariant(int index) const {
  return Cell(index);
}

}  // namespace nrw
