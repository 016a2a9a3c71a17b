// The named parameters of a statement text. The scan skips '...' and "..." (a doubled
// quote stays inside), `...` and [...] identifiers, -- and /* */ comments, as SQLite does,
// so what it reports is what the database binds; "::" (a PostgreSQL cast) names nothing.
#include <algorithm>
#include <string>

#include "data/NamedParameters.h"
#include "nrw/DataHelpers.h"

namespace nrw {
namespace {

bool IsNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '$' || u >= 0x80;
}

// Position just after a quoted run opened at `pos` and closed by `close`; a doubled close
// character stays inside. An unclosed run reaches the end.
size_t SkipQuoted(std::string_view sql, size_t pos, char close) {
  for (size_t i = pos + 1; i < sql.size(); ++i) {
    if (sql[i] == close) {
      if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
        ++i;
        continue;
      }
      return i + 1;
    }
  }
  return sql.size();
}

}  // namespace

std::vector<ParameterOccurrence> FindNamedParameters(std::string_view sql) {
  std::vector<ParameterOccurrence> found;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`') {
      i = SkipQuoted(sql, i, c);
    } else if (c == '[') {
      i = SkipQuoted(sql, i, ']');
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const size_t end = sql.find('\n', i);
      i = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      // A PostgreSQL cast (x::date), never a parameter; SQLite refuses "::" anyway.
      i += 2;
    } else if (c == ':') {
      size_t end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end]))
        ++end;
      if (end > i + 1)
        found.push_back({i, sql.substr(i + 1, end - i - 1)});
      i = std::max(end, i + 1);
    } else {
      ++i;
    }
  }
  return found;
}

std::vector<std::string> ParameterNames(const std::string& sql) {
  std::vector<std::string> names;
  for (const ParameterOccurrence& occurrence : FindNamedParameters(sql)) {
    if (std::find(names.begin(), names.end(), occurrence.name) == names.end())
      names.emplace_back(occurrence.name);
  }
  return names;
}

std::string_view BareParameterName(std::string_view name) {
  return !name.empty() && name.front() == ':' ? name.substr(1) : name;
}

}  // namespace nrw
