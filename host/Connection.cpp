// What every result shares (finding columns by name, case ignored) and the default
// connection that the data helpers use.
#include "nrw/Connection.h"

#include "DefaultConnectionAccess.h"
#include "nrw/Exception.h"

namespace nrw {
namespace {

// Not owned: whoever sets it must keep the connection alive until it is replaced or set to null.
Connection* defaultConnection = nullptr;

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i], y = b[i];
    // ASCII letter cases differ only in bit 0x20, as 'A' 0x41 and 'a' 0x61. The letter test keeps
    // pairs such as '@' 0x40 and '`' 0x60 apart; bytes above ASCII must match exactly.
    if (x != y && !((x ^ y) == 0x20 && ((x | 0x20) >= 'a' && (x | 0x20) <= 'z')))
      return false;
  }
  return true;
}

}  // namespace

// With duplicate names the leftmost column wins.
int TnQuery::FindField(std::string_view name) const {
  const int count = FieldCount();
  for (int i = 0; i < count; ++i) {
    if (EqualIgnoringCase(FieldName(i), name))
      return i;
  }
  return -1;
}

int TnQuery::FieldIndex(std::string_view name) const {
  const int index = FindField(name);
  if (index < 0)
    throw Exception("Field '" + std::string(name) + "' not found");
  return index;
}

// Default for results that cannot search; a buffered one overrides it.
bool TnQuery::Locate(const std::vector<Variant>&) {
  throw Exception("Locate needs a buffered result (use CDS)");
}

Connection* FindDefaultConnection() {
  return defaultConnection;
}

void SetDefaultConnection(Connection* connection) {
  defaultConnection = connection;
}

Connection& DefaultConnection() {
  if (!defaultConnection)
    throw Exception("No database connection is open");
  return *defaultConnection;
}

}  // namespace nrw
