// Database connections and statement results. The host opens one connection (SQLite, or
// PostgreSQL through nrw/Postgres.h) before a run, with the run's stop token; the data
// helpers reach it as the default connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nrw/DateTime.h"
#include "nrw/StatementHistory.h"
#include "nrw/StatementTimes.h"
#include "nrw/StopToken.h"
#include "nrw/Variant.h"

namespace nrw {

class TnQuery;

// A statement result, walked from its first row to its end. Columns are found by name
// (case ignored) or by position; NULL reads as 0, 0.0, empty text or the date 0.
// Date-time columns hold ISO text and read as TDateTime.
class TnQuery {
 public:
  virtual ~TnQuery() = default;

  virtual bool Eof() const = 0;
  virtual void Next() = 0;
  // Back to the first row. A streaming result can only do this before its first Next;
  // a buffered one (see CDS) always.
  virtual void First() = 0;

  virtual int FieldCount() const = 0;
  virtual const std::string& FieldName(int index) const = 0;
  // Position of a column, -1 when there is none.
  int FindField(std::string_view name) const;
  // Position of a column; raises Exception naming the column when there is none.
  int FieldIndex(std::string_view name) const;

  virtual bool IsNull(int index) const = 0;
  virtual int64_t AsInteger(int index) const = 0;
  virtual double AsFloat(int index) const = 0;
  virtual std::string AsString(int index) const = 0;
  virtual TDateTime AsDateTime(int index) const = 0;
  virtual Variant AsVariant(int index) const = 0;

  // Only for a buffered result: makes current the first row whose leading columns equal
  // `values`; returns false (current row unchanged) when there is none. O(log n).
  virtual bool Locate(const std::vector<Variant>& values);
};

using TnQueryPtr = std::unique_ptr<TnQuery>;

// A statement with each value bound by its name (with or without ':'), as Execute gets it.
struct BoundStatement {
  std::string sql;
  std::vector<std::pair<std::string, Variant>> params;
  // How long the statement is expected to take beside the others announced with it: the
  // heavier starts first, where no earlier run's times tell (see Connection::Announce).
  int weight = 0;
};

// One executed statement as the database received it, for --trace-sql, and how it went:
// `times` is filled in as its result is read, complete once the read transaction ended.
struct StatementTrace {
  std::string sql;
  std::vector<std::pair<std::string, std::string>> params;  // name without ':', value text
  std::shared_ptr<const StatementTimes> times = nullptr;
};

class ReusedResults;
class StatementPool;

// How much a connection keeps for reuse inside a read transaction (see Connection::Execute).
// A result over kMaxRows or kMaxBytes of values (each cell as a Variant, and its text) is not
// kept, and its recording is freed as soon as it passes them: results streamed one row per
// employee and month on a large payroll are far above, the grouped figures asked for twice
// far below. When all kept results would pass kMaxTotalBytes, the oldest are dropped.
struct ResultReuseLimits {
  static constexpr size_t kMaxRows = 65536;
  static constexpr size_t kMaxBytes = size_t{16} << 20;
  static constexpr size_t kMaxTotalBytes = size_t{32} << 20;

  size_t maxRows = kMaxRows;
  size_t maxBytes = kMaxBytes;
  size_t maxTotalBytes = kMaxTotalBytes;
};

class Connection {
 public:
  virtual ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement with named parameters (":name"; one value per distinct name, given
  // with or without the ':'; names inside quoted text are not parameters). Raises
  // EDatabaseError with the database's message and the start of the statement, also for a
  // parameter without a value, a value without a parameter, or a second statement.
  //
  // Inside a read transaction every answer comes from one snapshot, so a result that was
  // read to its end within ResultReuseLimits is kept, and the same text with the same bound
  // values answers again from it, without running, until EndRead. A replay reads exactly
  // like the streamed result (First only before the first Next, CDS to search it).
  TnQueryPtr Execute(const std::string& sql,
                     const std::vector<std::pair<std::string, Variant>>& params);

  // While set, Execute runs no statement to its rows: each is handed to `asked` with its
  // values, then run with " limit 0" after it, so that its caller gets its columns and no
  // rows, quickly (a statement's plan is asked for without running the report). Null (the
  // default): statements run.
  using StatementObserver = std::function<void(
      const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params)>;
  void SetPlansOnly(StatementObserver asked) { plansOnly_ = std::move(asked); }

  // The plan the database makes of a statement with its values, without running it or
  // tracing it: one line a step, each indented below the step it belongs to (SQLite's
  // EXPLAIN QUERY PLAN, PostgreSQL's EXPLAIN). Raises as Execute does when the database
  // refuses the statement.
  std::vector<std::string> Plan(const std::string& sql,
                                const std::vector<std::pair<std::string, Variant>>& params);

  // One read transaction around a whole run, so every figure comes from one snapshot
  // taken at BeginRead. With `jobs` above 1 the database may also open that many more read
  // connections on the same snapshot, for announced statements to run on side by side; it
  // opens none when it cannot share the snapshot, and the run goes on alone. EndRead with
  // none open does nothing; it closes those connections and drops every kept result.
  void BeginRead(int jobs = 1);
  void EndRead();
  // The read connections the open read transaction has (0 when it reads alone, or none is
  // open).
  int ReadConnectionCount() const;

  // The statements the caller is about to execute, in order. Inside a read transaction with
  // read connections of its own, each starts on one of them, and Execute of the same text
  // and values answers from it, streaming its rows in their order; the trace is written when
  // Execute is asked, as always. They start the longest first: by the statement history's
  // times when it knows every one of them, else by their weights, then in the order given.
  // A statement announced again after itself is not started: its kept result answers it,
  // or it runs when asked. Outside such a transaction this does nothing.
  virtual void Announce(const std::vector<BoundStatement>& statements);

  // The times of earlier runs that order the announced statements, and that learns the
  // times of this connection's read connections when each read transaction ends. Null (the
  // default): none.
  void SetStatementHistory(std::shared_ptr<StatementHistory> history) {
    history_ = std::move(history);
  }

  // The token of the run this connection serves; its read connections watch it too. Every
  // wait of the connection ends when it flips: Execute and the results raise EInterrupted.
  const std::shared_ptr<StopToken>& Stop() const { return stop_; }
  // Gives the connection to a new run (a run's token stays flipped once it stopped); null:
  // a token of the connection's own. Raises Exception inside a read transaction, whose read
  // connections share the token they began with.
  void SetStopToken(std::shared_ptr<StopToken> stop);

  // Literals in this database's syntax.
  virtual std::string DateLiteral(TDateTime value) const = 0;      // 'YYYY-MM-DD'
  virtual std::string DateTimeLiteral(TDateTime value) const = 0;  // with time, or date
  virtual std::string TextLiteral(std::string_view value) const = 0;

  // Called with every statement Execute is asked for when set, before it runs (a statement
  // the database refuses and one answered from a kept result are traced too). An empty
  // value is traced as NULL. The trace's times are complete once the statement's result was
  // released and the read transaction it ran in ended.
  void SetTrace(std::function<void(const StatementTrace&)> trace) { trace_ = std::move(trace); }
  // Called with the number of statements of every Announce, inside a read transaction or
  // not: how many a run is about to execute, for its progress.
  void SetAnnounceObserver(std::function<void(size_t count)> observer) {
    announceObserver_ = std::move(observer);
  }

 protected:
  // `stop` null: a token of the connection's own, which nothing flips unless asked to.
  explicit Connection(std::shared_ptr<StopToken> stop = nullptr,
                      ResultReuseLimits limits = ResultReuseLimits());
  explicit Connection(ResultReuseLimits limits) : Connection(nullptr, limits) {}

  // What each database does: run one statement as Execute describes, and open and close
  // the read transaction (BeginReadTransaction raises when one is already open).
  virtual TnQueryPtr ExecuteStatement(
      const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) = 0;
  virtual void BeginReadTransaction() = 0;
  virtual void EndReadTransaction() = 0;
  // The plan's lines as Plan describes them. The default raises: a database that cannot
  // show its plans.
  virtual std::vector<std::string> PlanStatement(
      const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params);
  // What the trace records of a statement: by default its text and named values; a
  // database that rewrites statements records what it sends.
  virtual StatementTrace TraceStatement(
      const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) const;
  // Opens the read transaction and up to `readers` more connections of the same database,
  // each with a read transaction on the same snapshot and `readerStop` as its token (which
  // stops with this connection's). The default opens none.
  virtual std::vector<std::unique_ptr<Connection>> BeginSharedRead(
      int readers, const std::shared_ptr<StopToken>& readerStop);

  // Called by SetStopToken once Stop() is the new token.
  virtual void StopTokenChanged() {}

  // Read connections of one run at most.
  static constexpr size_t kMaxReaders = 64;

 private:
  // Runs the statement on this connection, timed into `times`.
  TnQueryPtr ExecuteTimed(const std::string& sql,
                          const std::vector<std::pair<std::string, Variant>>& params,
                          const std::shared_ptr<StatementTimes>& times);
  void Trace(const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params,
             std::shared_ptr<const StatementTimes> times) const;

  std::shared_ptr<StopToken> stop_;
  std::function<void(const StatementTrace&)> trace_;
  std::shared_ptr<StatementHistory> history_;
  std::function<void(size_t)> announceObserver_;
  StatementObserver plansOnly_;
  ResultReuseLimits limits_;
  // Results kept in the open read transaction; none outside one.
  std::shared_ptr<ReusedResults> reused_;
  // The read connections of the open read transaction, when it has any.
  std::unique_ptr<StatementPool> pool_;

  friend class StatementPool;
};

// Opens a SQLite database file read-only for the run of `stop` (null: a token of the
// connection's own). Raises Exception when it cannot be opened, EInterrupted when the run
// was asked to stop while the file was locked.
std::unique_ptr<Connection> OpenSqlite(const std::string& path,
                                       std::shared_ptr<StopToken> stop = nullptr);

// The connection the data helpers use; the host sets it before a run.
void SetDefaultConnection(Connection* connection);
// Raises Exception when none is set.
Connection& DefaultConnection();

// For as long as it lives, the data helpers on the calling thread use `connection` instead
// of the process's default: a host that runs several reports at once gives each run its own.
// Scopes nest; each restores the one before it.
class ThreadConnectionScope {
 public:
  explicit ThreadConnectionScope(Connection& connection);
  ~ThreadConnectionScope();
  ThreadConnectionScope(const ThreadConnectionScope&) = delete;
  ThreadConnectionScope& operator=(const ThreadConnectionScope&) = delete;

 private:
  Connection* previous_;
};

}  // namespace nrw
