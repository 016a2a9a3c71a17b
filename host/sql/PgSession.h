// One libpq connection to a PostgreSQL server, owned: the connection handle and its results
// are released by their deleters; libpq itself stays inside the .cpp files. A session runs
// statements (raising EDatabaseError with the server's SQLSTATE and message and the start
// of the statement), keeps the transaction state the streamed results need, and names the
// cursors they read from. Shared by the connection and its open results, so a result can
// close its cursor whatever the order of destruction.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sql/PgStatement.h"

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace nrw::pg {

struct FinishConnection {
  void operator()(pg_conn* connection) const noexcept;
};
struct ClearResult {
  void operator()(pg_result* result) const noexcept;
};
struct FreeCancel {
  void operator()(pg_cancel* cancel) const noexcept;
};
using ConnectionHandle = std::unique_ptr<pg_conn, FinishConnection>;
using ResultHandle = std::unique_ptr<pg_result, ClearResult>;
using CancelHandle = std::unique_ptr<pg_cancel, FreeCancel>;

class PgSession {
 public:
  // Connects; raises Exception with libpq's reason (never the connection string).
  explicit PgSession(const std::string& conninfo);
  PgSession(const PgSession&) = delete;
  PgSession& operator=(const PgSession&) = delete;

  // Runs one or more statements without parameters (simple protocol); `quoted` is what an
  // error message shows of them.
  ResultHandle Exec(const std::string& sql, std::string_view quoted);
  ResultHandle Exec(const std::string& sql) { return Exec(sql, sql); }
  // Runs one statement with its $n values bound as text with their types.
  ResultHandle ExecBound(const std::string& sql, const PgStatement& statement,
                         std::string_view quoted);

  // A new cursor name, unique in this session.
  std::string NextCursorName();

  // The transaction a streamed result reads in: the run's read transaction when one is
  // open, else one begun for the result and ended when the last open result closes.
  void CursorOpened();
  void CursorClosed() noexcept;
  void BeginRead();
  void EndRead();
  bool InRead() const { return inRead_; }
  // Inside the read transaction: a name other sessions can begin theirs on, valid while
  // this transaction stays open.
  std::string ExportSnapshot();
  // BeginRead on the snapshot another session exported, so both read the same state.
  void BeginReadOn(std::string_view snapshot);
  // Ends the read transaction without a word, whatever its state.
  void AbandonRead() noexcept;

  // Asks the server to cancel the statement running now; the statement then fails with
  // SQLSTATE 57014. Safe from another thread or a signal handler (it only sends the
  // request on a connection of its own). False when the request could not be sent.
  bool Cancel() const noexcept;

  pg_conn* Raw() const { return connection_.get(); }

 private:
  ConnectionHandle connection_;
  CancelHandle cancel_;
  unsigned long cursorNumber_ = 0;
  int openCursors_ = 0;
  bool inRead_ = false;
  bool inCursorTransaction_ = false;
};

// Raises EDatabaseError for a result that is not `expected` (PGRES_COMMAND_OK or
// PGRES_TUPLES_OK): the server's SQLSTATE and message, or libpq's when the connection is
// lost, then the start of the statement.
void CheckResult(pg_conn* connection, const pg_result* result, bool expectRows,
                 std::string_view quoted);

}  // namespace nrw::pg
