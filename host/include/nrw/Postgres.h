// PostgreSQL behind the connection interface: telling a connection string from a file path,
// checking that it carries no password, and opening the connection.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "nrw/Connection.h"

namespace nrw {

// True for a libpq connection URI ("postgresql://...", "postgres://...") or a key=value
// connection string ("host=... dbname=..."); a plain file path is neither.
bool IsPostgresConnectionString(std::string_view text);

// Raises Exception when `conninfo` cannot be parsed or names a password: passwords come
// only from libpq's own sources (PGPASSWORD, ~/.pgpass, a service file), never from a
// command line. The message never repeats the connection string.
void CheckPostgresConnectionString(const std::string& conninfo);

struct PostgresOptions {
  // Milliseconds a statement may run before the server cancels it; 0: the server's own
  // setting for the role or database (none by default).
  int64_t statementTimeoutMs = 0;
};

// Connects (after CheckPostgresConnectionString) for the run of `stop` (null: a token of the
// connection's own) and prepares the session: read-only, ISO dates, UTC, UTF-8. Unless the
// connection string says otherwise, connecting gives up after 10 s, and TCP keepalives
// (after 30 s idle, every 10 s, 3 times) and a 60 s TCP user timeout notice a server that
// went away without a word. Raises Exception with libpq's reason when it cannot connect,
// EInterrupted when `stop` flips while connecting.
std::unique_ptr<Connection> OpenPostgres(const std::string& conninfo,
                                         const PostgresOptions& options = {},
                                         std::shared_ptr<StopToken> stop = nullptr);

}  // namespace nrw
