// Reading a cell held as a Variant the way the database's own result reads it: text read as
// a whole number, a number or a date is read strictly and names the column when it is not
// one; NULL reads as 0, 0.0 or the date 0. Shared by every result held in memory.
#pragma once

#include <cstdint>
#include <string>

#include "nrw/DateTime.h"
#include "nrw/Variant.h"

namespace nrw {

int64_t CellAsInteger(const Variant& cell, const std::string& column);
double CellAsFloat(const Variant& cell, const std::string& column);
TDateTime CellAsDateTime(const Variant& cell, const std::string& column);

}  // namespace nrw
