// The first characters of a statement, quoted in the messages of database errors of every
// engine: enough to find the statement in a --trace-sql file.
#pragma once

#include <string>
#include <string_view>

namespace nrw {

// At most 200 bytes, cut at a UTF-8 character boundary, "..." when cut.
std::string StatementStart(std::string_view sql);

}  // namespace nrw
