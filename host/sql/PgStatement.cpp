// Turning ":name" parameters into "$n" with the host's parameter scanner, and binding each
// value as text with a type: whole numbers as bigint, numbers as numeric, date-times as
// date or timestamp (as their literals), texts untyped like a quoted literal in the text.
#include "sql/PgStatement.h"

#include <algorithm>
#include <cmath>

#include "data/FieldText.h"
#include "data/NamedParameters.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "sql/StatementStart.h"

namespace nrw::pg {
namespace {

// Type oids of the server's catalogue (pg_type), fixed since forever.
constexpr unsigned kInt8 = 20;
constexpr unsigned kFloat8 = 701;
constexpr unsigned kNumeric = 1700;
constexpr unsigned kDate = 1082;
constexpr unsigned kTimestamp = 1114;
constexpr unsigned kUntyped = 0;

[[noreturn]] void Fail(const std::string& message, const std::string& sql) {
  throw EDatabaseError::Refused(EDatabaseError::Engine::Postgres, message, StatementStart(sql));
}

// Fills the three slots of one parameter. A null keeps an empty text and no type, so the flag
// alone tells it from an empty string.
void BindValue(const Variant& value, unsigned& type, std::string& text, bool& null) {
  null = false;
  switch (value.kind()) {
    case Variant::Kind::Empty:
      type = kUntyped;
      text.clear();
      null = true;
      return;
    case Variant::Kind::Integer:
      type = kInt8;
      text = std::to_string(value.AsInteger());
      return;
    case Variant::Kind::Number: {
      const double number = value.AsFloat();
      char buffer[32];
      if (std::isfinite(number)) {
        type = kNumeric;
        // A finite number travels as decimal text, so 0.1 arrives as the numeric 0.1 and not as
        // the binary fraction nearest to it.
        text = std::string(FormatShortestFloat(number, buffer));
      } else {
        type = kFloat8;
        // NaN must be tested first: it fails every comparison, so the test for > 0 alone would
        // send it as -Infinity.
        text = std::isnan(number) ? "NaN" : number > 0 ? "Infinity" : "-Infinity";
      }
      return;
    }
    case Variant::Kind::DateTime: {
      const TDateTime moment = value.AsDateTime();
      // The value decides the type, not the column: a moment at midnight goes as a date, one at
      // 13:30 as a timestamp.
      type = HasTimeOfDay(moment) ? kTimestamp : kDate;
      text = type == kTimestamp ? FormatIsoDateTime(moment) : FormatIsoDate(moment);
      return;
    }
    case Variant::Kind::Text:
      type = kUntyped;
      text = value.AsString();
      return;
  }
}

}  // namespace

PgStatement BindNamedParameters(const std::string& sql,
                                const std::vector<std::pair<std::string, Variant>>& params) {
  PgStatement statement;
  statement.text.reserve(sql.size());
  size_t copied = 0;
  // `copied` is the offset of the first byte of `sql` not yet carried over, which needs the
  // occurrences in ascending order. In "a = :x AND b = :x" the first stands at 4: "a = " is
  // copied, "$1" added, and `copied` becomes 4 + 1 + 1 = 6, just past the name. The second adds
  // "$1" again.
  for (const ParameterOccurrence& occurrence : FindNamedParameters(sql)) {
    const std::string name(occurrence.name);
    auto found = std::find(statement.names.begin(), statement.names.end(), name);
    if (found == statement.names.end()) {
      statement.names.push_back(name);
      // push_back may move the vector's storage, so the iterator is taken anew.
      found = statement.names.end() - 1;
    }
    statement.text.append(sql, copied, occurrence.offset - copied);
    statement.text += '$';
    statement.text += std::to_string(found - statement.names.begin() + 1);
    copied = occurrence.offset + 1 + occurrence.name.size();
  }
  // The tail after the last parameter, or the whole statement when it has none.
  statement.text.append(sql, copied, std::string::npos);

  const size_t count = statement.names.size();
  statement.types.assign(count, kUntyped);
  statement.values.assign(count, std::string());
  statement.nulls.assign(count, true);
  // Kept apart from `nulls`, because a parameter given an empty Variant is null and yet has its
  // value.
  std::vector<bool> bound(count, false);
  // The order of `params` does not matter, and a name given twice keeps its last value.
  for (const auto& [given, value] : params) {
    const std::string name(BareParameterName(given));
    const auto found = std::find(statement.names.begin(), statement.names.end(), name);
    if (found == statement.names.end())
      Fail(TrFormat("The statement has no parameter :{}", name), sql);
    const size_t index = static_cast<size_t>(found - statement.names.begin());
    // An element of vector<bool> cannot bind to a bool&, so the flag passes through a local.
    bool null = true;
    BindValue(value, statement.types[index], statement.values[index], null);
    statement.nulls[index] = null;
    bound[index] = true;
  }
  // Runs after the whole list is bound, so an unknown name is reported before a missing value.
  for (size_t i = 0; i < count; ++i) {
    if (!bound[i])
      Fail(TrFormat("No value given for the parameter {}", ":" + statement.names[i]), sql);
  }
  return statement;
}

StatementTrace TraceOf(const PgStatement& statement) {
  StatementTrace trace{statement.text, {}};
  trace.params.reserve(statement.names.size());
  for (size_t i = 0; i < statement.names.size(); ++i) {
    trace.params.emplace_back("$" + std::to_string(i + 1),
                              statement.nulls[i] ? "NULL" : statement.values[i]);
  }
  return trace;
}

}  // namespace nrw::pg
