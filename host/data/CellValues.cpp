// Cells of results held in memory, read as their streamed result reads them.
#include "data/CellValues.h"

#include "data/FieldText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw {

// Text cells go to the strict parsers of FieldText along with the column name for their error;
// other kinds use the Variant's own conversion, except that dates are chosen kind by kind.
int64_t CellAsInteger(const Variant& cell, const std::string& column) {
  if (cell.kind() == Variant::Kind::Text)
    return FieldTextAsInteger(cell.AsString(), column);
  return cell.AsInteger();
}

double CellAsFloat(const Variant& cell, const std::string& column) {
  if (cell.kind() == Variant::Kind::Text)
    return FieldTextAsFloat(cell.AsString(), column);
  return cell.AsFloat();
}

TDateTime CellAsDateTime(const Variant& cell, const std::string& column) {
  switch (cell.kind()) {
    case Variant::Kind::Empty:
      return 0;
    case Variant::Kind::DateTime:
      return cell.AsDateTime();
    case Variant::Kind::Text:
      return FieldTextAsDateTime(cell.AsString(), column);
    // A number is refused rather than taken as a day count; an empty text, by contrast, parses to
    // the date 0.
    default:
      throw EConvertError(
          TrFormat("Field '{}': '{}' is not a valid date", column, cell.AsString()));
  }
}

}  // namespace nrw
