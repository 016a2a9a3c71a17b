// The SQLite connection: a database file opened read-only, one read transaction around a
// run, statements prepared one at a time with their named parameters bound, results
// streamed by SqliteQuery. The run's stop token ends a long statement (the progress
// handler) and a wait for another program's lock (the busy handler) as soon as it flips.
// A run's read connections all read one snapshot of one file: each begins its read
// transaction while the run's is open and must have the very file open that the run has
// (device and inode), and a separate connection's PRAGMA data_version, read before the
// first begins and after the last, shows that no other connection committed in between;
// after a commit they all begin again, and on another file the run reads alone.
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/SqlLiterals.h"
#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "nrw/StopToken.h"
#include "nrw/Strings.h"
#include "sql/SqliteBinding.h"
#include "sql/SqliteDatabase.h"
#include "sql/SqliteQuery.h"

namespace nrw {
namespace sqlite {
namespace {

// How long a statement waits for a lock held by a writer before it fails, and how often it
// tries again meanwhile.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kBusyRetryMs = 10;
// How often the read connections begin again when a commit came between their beginnings,
// before the run goes on with its own connection alone.
constexpr int kSnapshotAttempts = 4;
// Virtual machine instructions between two looks at the stop token.
constexpr int kStopCheckInstructions = 1000;

// True when only blanks and comments remain.
bool OnlyBlanksAndComments(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (rest.front() == ';' || StripBlanks(rest.substr(0, 1)).empty()) {
      ++i;
    } else if (rest.starts_with("--")) {
      const size_t end = rest.find('\n');
      i = end == std::string_view::npos ? text.size() : i + end + 1;
    } else if (rest.starts_with("/*")) {
      const size_t end = rest.find("*/", 2);
      i = end == std::string_view::npos ? text.size() : i + end + 2;
    } else {
      return false;
    }
  }
  return true;
}

class SqliteConnection final : public Connection {
 public:
  SqliteConnection(const std::string& path, std::shared_ptr<StopToken> stop)
      : Connection(std::move(stop)), path_(path) {
    // SQLite would open an empty name as a private temporary database.
    if (path.empty())
      throw Exception(Tr("No database file was given"));
    db_ = OpenDatabase(path, SQLITE_OPEN_READONLY, &file_);
    WatchStop(db_.get());
    sqlite3_progress_handler(
        db_.get(), kStopCheckInstructions,
        [](void* self) -> int {
          return static_cast<const SqliteConnection*>(self)->Stop()->Requested() ? 1 : 0;
        },
        this);
    // Lets SQLite sort with helper threads: the big GROUP BY sorts take half the time.
    ExecuteScript(db_.get(), "PRAGMA threads=4");
    // Opening is lazy; reading the schema now turns a file that is not a database into an
    // error here, naming the file, instead of at the first statement.
    char* error = nullptr;
    if (sqlite3_exec(db_.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error) !=
        SQLITE_OK) {
      const std::string reason = error ? error : sqlite3_errmsg(db_.get());
      sqlite3_free(error);
      Stop()->ThrowIfRequested();
      throw Exception(TrFormat("Cannot read the database file '{}': {}", path, reason));
    }
  }

  ~SqliteConnection() override {
    if (inRead_)
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }

  std::string DateLiteral(TDateTime value) const override { return sql::DateLiteral(value); }
  std::string DateTimeLiteral(TDateTime value) const override {
    return sql::DateTimeLiteral(value);
  }
  std::string TextLiteral(std::string_view value) const override { return sql::TextLiteral(value); }

 protected:
  TnQueryPtr ExecuteStatement(const std::string& sql,
                              const std::vector<std::pair<std::string, Variant>>& params) override {
    // SQLite stops reading at a NUL; what follows would be dropped without a word.
    if (sql.find('\0') != std::string::npos)
      RaiseDatabaseError(Tr("The statement contains a NUL character"), StatementStart(sql));
    std::string_view tail;
    StatementHandle statement =
        Stoppable([&] { return PrepareStatement(db_.get(), sql, 0, &tail); });
    if (!statement)
      RaiseDatabaseError(Tr("The statement is empty"), StatementStart(sql));
    // One statement per call: text after the first statement is refused, never run.
    if (!OnlyBlanksAndComments(tail))
      RaiseDatabaseError(Tr("Only one statement can be executed at a time"), StatementStart(sql));

    BindNamedParameters(statement.get(), params, sql);
    return std::make_unique<SqliteQuery>(std::move(statement), StatementStart(sql), Stop());
  }

  std::vector<std::string> PlanStatement(
      const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) override {
    // Rows (id, parent, notused, detail), each step after the one it belongs to.
    std::vector<std::string> lines;
    std::map<int64_t, size_t> depths;
    for (TnQueryPtr plan = ExecuteStatement("EXPLAIN QUERY PLAN " + sql, params); !plan->Eof();
         plan->Next()) {
      const auto parent = depths.find(plan->AsInteger(1));
      const size_t depth = parent == depths.end() ? 0 : parent->second + 1;
      depths[plan->AsInteger(0)] = depth;
      lines.push_back(std::string(2 * depth, ' ') + plan->AsString(3));
    }
    return lines;
  }

  void BeginReadTransaction() override {
    if (inRead_)
      throw Exception(Tr("A read transaction is already open"));
    ExecuteScript(db_.get(), "BEGIN");
    inRead_ = true;
    // BEGIN alone takes no snapshot; the first read does. Read now, so the snapshot is the
    // state at the start of the run, not at its first statement.
    Stoppable([&] {
      ExecuteScript(db_.get(), "SELECT count(*) FROM sqlite_master");
      return true;
    });
  }

  void EndReadTransaction() override {
    if (!inRead_)
      return;
    inRead_ = false;
    ExecuteScript(db_.get(), "COMMIT");
  }

  std::vector<std::unique_ptr<Connection>> BeginSharedRead(
      int readers, const std::shared_ptr<StopToken>& readerStop) override {
    // The read connections only speed the run up: when they cannot be opened, keep missing
    // the snapshot or have another file open than the run, the run reads alone. Its own
    // transaction's errors are its own.
    try {
      FileIdentity monitorFile;
      const DatabaseHandle monitor = OpenMonitor(monitorFile);
      bool sameFile = file_.Known() && monitorFile == file_;
      for (int attempt = 0; sameFile && attempt < kSnapshotAttempts; ++attempt) {
        const int64_t before = DataVersion(monitor.get());
        BeginReadTransaction();
        std::vector<std::unique_ptr<Connection>> opened;
        opened.reserve(readers);
        for (int i = 0; sameFile && i < readers; ++i) {
          auto reader = std::make_unique<SqliteConnection>(path_, readerStop);
          // Side by side the connections keep the cores busy themselves: their sorts need no
          // helper threads, and each sorts and caches in less memory, so that together they
          // stay within the run's.
          ExecuteScript(reader->db_.get(), "PRAGMA threads=0; PRAGMA cache_size=-500");
          reader->BeginReadTransaction();
          // The name may lead to another file by now (renamed over since the run opened
          // it): such a connection would read another database.
          sameFile = reader->file_ == file_;
          opened.push_back(std::move(reader));
        }
        if (sameFile && DataVersion(monitor.get()) == before)
          return opened;
        opened.clear();
        EndReadTransaction();
      }
    } catch (const Exception&) {
      EndReadTransaction();
      // A stop asked for meanwhile is the run's end, not a reason to read alone.
      Stop()->ThrowIfRequested();
    }
    BeginReadTransaction();
    return {};
  }

 private:
  // A statement that failed because the run was asked to stop ends the run with the stop.
  template <typename Action>
  auto Stoppable(Action action) -> decltype(action()) {
    try {
      return action();
    } catch (const EDatabaseError&) {
      Stop()->ThrowIfRequested();
      throw;
    }
  }

  // Waits for a lock like sqlite3_busy_timeout, but gives up as soon as the run is asked
  // to stop, so a stop is not held up by another program's write.
  void WatchStop(sqlite3* db) {
    sqlite3_busy_handler(
        db,
        [](void* self, int attempts) -> int {
          if (attempts * kBusyRetryMs >= kBusyTimeoutMs)
            return 0;
          const StopToken& stop = *static_cast<const SqliteConnection*>(self)->Stop();
          return stop.WaitFor(std::chrono::milliseconds(kBusyRetryMs)) ? 0 : 1;
        },
        this);
  }

  // A connection of its own, outside any transaction, on which PRAGMA data_version moves
  // with every commit of another connection.
  DatabaseHandle OpenMonitor(FileIdentity& file) {
    DatabaseHandle monitor = OpenDatabase(path_, SQLITE_OPEN_READONLY, &file);
    WatchStop(monitor.get());
    return monitor;
  }

  int64_t DataVersion(sqlite3* db) {
    return Stoppable([&] {
      const StatementHandle statement = PrepareStatement(db, "PRAGMA data_version");
      if (sqlite3_step(statement.get()) != SQLITE_ROW)
        RaiseDatabaseError(db, "PRAGMA data_version");
      return static_cast<int64_t>(sqlite3_column_int64(statement.get(), 0));
    });
  }

  std::string path_;
  DatabaseHandle db_;
  FileIdentity file_;  // the file db_ reads
  bool inRead_ = false;
};

}  // namespace
}  // namespace sqlite

std::unique_ptr<Connection> OpenSqlite(const std::string& path, std::shared_ptr<StopToken> stop) {
  return std::make_unique<sqlite::SqliteConnection>(path, std::move(stop));
}

}  // namespace nrw
