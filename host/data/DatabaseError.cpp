// The one place the message of a database error is written, from its parts.
#include "nrw/Exception.h"

namespace nrw {
namespace {

std::string Composed(const EDatabaseError::Parts& parts) {
  std::string text = parts.engine == EDatabaseError::Engine::Sqlite ? "SQLite" : "PostgreSQL";
  if (!parts.sqlState.empty())
    text += " [" + parts.sqlState + "]";
  text += ": " + parts.message;
  if (!parts.detail.empty())
    text += " (" + parts.detail + ")";
  if (!parts.statement.empty())
    text += "\nSQL: " + parts.statement;
  return text;
}

}  // namespace

EDatabaseError::EDatabaseError(Parts parts)
    : Exception(Composed(parts)), parts_(std::move(parts)) {}

EDatabaseError EDatabaseError::Refused(Engine engine, std::string message, std::string statement) {
  Parts parts;
  parts.engine = engine;
  parts.message = std::move(message);
  parts.statement = std::move(statement);
  return EDatabaseError(std::move(parts));
}

}  // namespace nrw
