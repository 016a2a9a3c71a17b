// One libpq connection to a PostgreSQL server, owned: the connection handle and its results
// are released by their deleters; libpq itself stays inside the .cpp files. A session runs
// statements (raising EDatabaseError with the server's SQLSTATE and message and the start
// of the statement), keeps the transaction state the streamed results need, and names the
// cursors they read from. Shared by the connection and its open results, so a result can
// close its cursor whatever the order of destruction.
//
// Every wait on the server (connecting, each answer) also watches the run's stop token. A
// stop while connecting ends the attempt at once; a stop while a statement runs sends the
// server a cancel request from a thread of its own and waits kStopGrace more for the
// answer. A server that gives none by then (hung, or unreachable) is left: the session is
// given up, every later statement on it fails at once, and the run ends with its stop.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "nrw/StopToken.h"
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
using ConnectionHandle = std::unique_ptr<pg_conn, FinishConnection>;
using ResultHandle = std::unique_ptr<pg_result, ClearResult>;

// What a connection sets when its connection string leaves them out: how long connecting
// may take, and the TCP keepalives that notice a server gone without a word (a crashed
// host, a cut network) while a statement runs.
struct ConnectDefaults {
  static constexpr const char* kConnectTimeoutSeconds = "10";
  static constexpr const char* kKeepalivesIdleSeconds = "30";
  static constexpr const char* kKeepalivesIntervalSeconds = "10";
  static constexpr const char* kKeepalivesCount = "3";
  static constexpr const char* kTcpUserTimeoutMs = "60000";
};

class PgSession {
 public:
  // How long a stopped statement may take to answer before the session is given up.
  static constexpr std::chrono::milliseconds kStopGrace{3000};

  // Connects; raises Exception with libpq's reason (never the connection string), and
  // EInterrupted when `stop` flips meanwhile.
  PgSession(const std::string& conninfo, std::shared_ptr<const StopToken> stop);
  ~PgSession();
  PgSession(const PgSession&) = delete;
  PgSession& operator=(const PgSession&) = delete;

  // Runs the statements that set the session up (SET ...), then notes whether a statement
  // timeout is in force, so that a statement it ends is told from one cancelled.
  void ApplySettings(const std::string& settings);

  // The run whose stop the session's waits watch from now on.
  void SetStop(std::shared_ptr<const StopToken> stop) { stop_ = std::move(stop); }
  const StopToken& Stop() const { return *stop_; }

  // Runs one or more statements without parameters (simple protocol); `quoted` is what an
  // error message shows of them. A statement that failed because the run was asked to stop
  // raises EInterrupted.
  ResultHandle Exec(const std::string& sql, std::string_view quoted);
  ResultHandle Exec(const std::string& sql) { return Exec(sql, sql); }
  // Runs one statement with its $n values bound as text with their types.
  ResultHandle ExecBound(const std::string& sql, const PgStatement& statement,
                         std::string_view quoted);
  // Runs a statement whose outcome does not matter (closing a cursor, ending a transaction
  // on the way out of a failed run); does nothing on a session given up.
  void ExecQuietly(const std::string& sql) noexcept;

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

  // True while a transaction is open on the server (a cursor can be closed in it).
  bool InTransaction() const;

 private:
  void Connect(const std::string& conninfo);
  // Sends what was queued, then reads until the server has answered everything; the last
  // result (an error ends the answer). Null when the session was given up meanwhile.
  ResultHandle Await();
  // Raises EDatabaseError for a result that is not `expected` (PGRES_COMMAND_OK or
  // PGRES_TUPLES_OK): the server's SQLSTATE and message, or libpq's when the connection is
  // lost, then the start of the statement.
  void Check(const pg_result* result, bool expectRows, std::string_view quoted) const;
  ResultHandle Finish(bool sent, std::string_view quoted);
  void SendCancel() noexcept;

  std::shared_ptr<const StopToken> stop_;
  ConnectionHandle connection_;
  std::shared_ptr<pg_cancel> cancel_;
  bool givenUp_ = false;         // a stopped statement got no answer in time
  bool cancelSent_ = false;      // for the statement being answered
  bool timeoutInForce_ = false;  // a statement timeout is set for the session
  unsigned long cursorNumber_ = 0;
  int openCursors_ = 0;
  bool inRead_ = false;
  bool inCursorTransaction_ = false;
};

}  // namespace nrw::pg
