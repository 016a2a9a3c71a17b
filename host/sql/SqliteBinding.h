// Binding values to the parameters of a prepared SQLite statement: the one way the host's
// connection, the demo generator's writer and the tests' helpers do it. Every failure
// raises EDatabaseError quoting the start of the statement `sql`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "nrw/Variant.h"

struct sqlite3_stmt;

namespace nrw::sqlite {

// A value as SQLite stores it: NULL, a whole number, a real or a text (viewed, not held).
using SqliteValue = std::variant<std::monostate, int64_t, double, std::string_view>;

// How long a bound text lives: at least until the statement's next step, which is all
// SQLite reads of it then; or not that long, so SQLite keeps a copy.
enum class TextLifetime { UntilStep, Copied };

// Binds `value` to the parameter `index` (from 1).
void BindValue(sqlite3_stmt* statement, int index, const SqliteValue& value, TextLifetime lifetime,
               std::string_view sql);

// Binds each value to the parameter of its name (":name", given with or without the ':'),
// texts copied, date-times as their ISO text (the date-time literal without its quotes).
// Raises for a name the statement lacks and for a parameter left without a value.
void BindNamedParameters(sqlite3_stmt* statement,
                         const std::vector<std::pair<std::string, Variant>>& params,
                         std::string_view sql);

}  // namespace nrw::sqlite
