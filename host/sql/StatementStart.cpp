// Cutting a statement to the start quoted in error messages.
#include "sql/StatementStart.h"

namespace nrw {
namespace {

constexpr size_t kStatementStartBytes = 200;

}  // namespace

std::string StatementStart(std::string_view sql) {
  if (sql.size() <= kStatementStartBytes)
    return std::string(sql);
  size_t end = kStatementStartBytes;
  // Back up to the first byte of a UTF-8 character.
  while (end > 0 && (static_cast<unsigned char>(sql[end]) & 0xC0) == 0x80)
    --end;
  return std::string(sql.substr(0, end)) + "...";
}

}  // namespace nrw
