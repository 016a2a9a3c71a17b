// The SQLite connection: a database file opened read-only, one read transaction around a
// run, statements prepared one at a time with their named parameters bound, results
// streamed by SqliteQuery. A run's read connections all read one snapshot: each begins its
// read transaction while the run's is open, and a separate connection's PRAGMA
// data_version, read before the first begins and after the last, shows that no other
// connection committed in between; when one did, they all begin again.
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "data/NamedParameters.h"
#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"
#include "sql/SqliteDatabase.h"
#include "sql/SqliteLiterals.h"
#include "sql/SqliteQuery.h"

namespace nrw {
namespace sqlite {
namespace {

// How long a statement waits for a lock held by a writer before it fails, and how often it
// tries again meanwhile.
constexpr int kBusyTimeoutMs = 10000;
// How often the read connections begin again when a commit came between their beginnings,
// before the run goes on with its own connection alone.
constexpr int kSnapshotAttempts = 4;
// Virtual machine instructions between two looks at the interrupt flag.
constexpr int kInterruptCheckInstructions = 1000;
static_assert(std::atomic<bool>::is_always_lock_free);
constexpr int kBusyRetryMs = 10;

// Waits for a lock like sqlite3_busy_timeout, but gives up at once when the run is asked to
// stop, so a stop is not held up by another program's write.
int WaitForLock(void*, int attempts) {
  if (InterruptSignal() != 0 || attempts * kBusyRetryMs >= kBusyTimeoutMs)
    return 0;
  sqlite3_sleep(kBusyRetryMs);
  return 1;
}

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

// The text a text or date-time value is bound as.
std::string BoundText(const Variant& value) {
  return value.kind() == Variant::Kind::DateTime ? DateTimeText(value.AsDateTime())
                                                 : value.AsString();
}

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const std::string& path) : path_(path) {
    // SQLite would open an empty name as a private temporary database.
    if (path.empty())
      throw Exception(Tr("No database file was given"));
    db_ = OpenDatabase(path, SQLITE_OPEN_READONLY);
    sqlite3_busy_handler(db_.get(), WaitForLock, nullptr);
    // sqlite3_interrupt misses a statement that starts just after it; the flag does not.
    sqlite3_progress_handler(
        db_.get(), kInterruptCheckInstructions,
        [](void* flag) -> int { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        &interrupted_);
    // Lets SQLite sort with helper threads: the big GROUP BY sorts take half the time.
    ExecuteScript(db_.get(), "PRAGMA threads=4");
    // Opening is lazy; reading the schema now turns a file that is not a database into an
    // error here, naming the file, instead of at the first statement.
    char* error = nullptr;
    if (sqlite3_exec(db_.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error) !=
        SQLITE_OK) {
      const std::string reason = error ? error : sqlite3_errmsg(db_.get());
      sqlite3_free(error);
      throw Exception(TrFormat("Cannot read the database file '{}': {}", path, reason));
    }
  }

  ~SqliteConnection() override {
    if (inRead_)
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // sqlite3_interrupt and a lock-free flag may be used from another thread or a signal
  // handler; the run's read connections are interrupted with it.
  void Interrupt() noexcept override {
    interrupted_.store(true);
    sqlite3_interrupt(db_.get());
    InterruptReaders();
  }

  std::string DateLiteral(TDateTime value) const override { return sqlite::DateLiteral(value); }
  std::string DateTimeLiteral(TDateTime value) const override {
    return sqlite::DateTimeLiteral(value);
  }
  std::string TextLiteral(std::string_view value) const override {
    return sqlite::TextLiteral(value);
  }

 protected:
  TnQueryPtr ExecuteStatement(const std::string& sql,
                              const std::vector<std::pair<std::string, Variant>>& params) override {
    // SQLite stops reading at a NUL; what follows would be dropped without a word.
    if (sql.find('\0') != std::string::npos)
      RaiseDatabaseError(Tr("The statement contains a NUL character"), StatementStart(sql));
    std::string_view tail;
    StatementHandle statement = PrepareStatement(db_.get(), sql, 0, &tail);
    if (!statement)
      RaiseDatabaseError(Tr("The statement is empty"), StatementStart(sql));
    // One statement per call: text after the first statement is refused, never run.
    if (!OnlyBlanksAndComments(tail))
      RaiseDatabaseError(Tr("Only one statement can be executed at a time"), StatementStart(sql));

    Bind(statement.get(), sql, params);
    return std::make_unique<SqliteQuery>(std::move(statement), StatementStart(sql));
  }

  void BeginReadTransaction() override {
    if (inRead_)
      throw Exception(Tr("A read transaction is already open"));
    ExecuteScript(db_.get(), "BEGIN");
    inRead_ = true;
    // BEGIN alone takes no snapshot; the first read does. Read now, so the snapshot is the
    // state at the start of the run, not at its first statement.
    ExecuteScript(db_.get(), "SELECT count(*) FROM sqlite_master");
  }

  void EndReadTransaction() override {
    if (!inRead_)
      return;
    inRead_ = false;
    ExecuteScript(db_.get(), "COMMIT");
  }

  std::vector<std::unique_ptr<Connection>> BeginSharedRead(int readers) override {
    // The read connections only speed the run up: when they cannot be opened, or keep
    // missing the snapshot, the run reads alone. Its own transaction's errors are its own.
    try {
      const DatabaseHandle monitor = OpenMonitor();
      for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
        const int64_t before = DataVersion(monitor.get());
        BeginReadTransaction();
        std::vector<std::unique_ptr<Connection>> opened;
        opened.reserve(readers);
        for (int i = 0; i < readers; ++i) {
          auto reader = std::make_unique<SqliteConnection>(path_);
          reader->BeginReadTransaction();
          opened.push_back(std::move(reader));
        }
        if (DataVersion(monitor.get()) == before)
          return opened;
        opened.clear();
        EndReadTransaction();
      }
    } catch (const Exception&) {
      EndReadTransaction();
      // A stop asked for meanwhile is the run's end, not a reason to read alone.
      ThrowIfInterrupted();
    }
    BeginReadTransaction();
    return {};
  }

 private:
  void Bind(sqlite3_stmt* statement, const std::string& sql,
            const std::vector<std::pair<std::string, Variant>>& params) {
    const int count = sqlite3_bind_parameter_count(statement);
    std::vector<bool> bound(count + 1, false);
    for (size_t i = 0; i < params.size(); ++i) {
      const std::string name(BareParameterName(params[i].first));
      const int index = sqlite3_bind_parameter_index(statement, (":" + name).c_str());
      if (index == 0)
        RaiseDatabaseError(TrFormat("The statement has no parameter :{}", name),
                           StatementStart(sql));
      const Variant& value = params[i].second;
      int rc = SQLITE_OK;
      switch (value.kind()) {
        case Variant::Kind::Empty:
          rc = sqlite3_bind_null(statement, index);
          break;
        case Variant::Kind::Integer:
          rc = sqlite3_bind_int64(statement, index, value.AsInteger());
          break;
        case Variant::Kind::Number:
          rc = sqlite3_bind_double(statement, index, value.AsFloat());
          break;
        case Variant::Kind::Text:
        case Variant::Kind::DateTime: {
          const std::string text = BoundText(value);
          rc = sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT);
          break;
        }
      }
      if (rc != SQLITE_OK)
        RaiseDatabaseError(db_.get(), StatementStart(sql));
      bound[index] = true;
    }
    for (int index = 1; index <= count; ++index) {
      if (!bound[index]) {
        const char* name = sqlite3_bind_parameter_name(statement, index);
        RaiseDatabaseError(TrFormat("No value given for the parameter {}", name ? name : "?"),
                           StatementStart(sql));
      }
    }
  }

  // A connection of its own, outside any transaction, on which PRAGMA data_version moves
  // with every commit of another connection.
  DatabaseHandle OpenMonitor() const {
    DatabaseHandle monitor = OpenDatabase(path_, SQLITE_OPEN_READONLY);
    sqlite3_busy_handler(monitor.get(), WaitForLock, nullptr);
    return monitor;
  }

  static int64_t DataVersion(sqlite3* db) {
    const StatementHandle statement = PrepareStatement(db, "PRAGMA data_version");
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
      RaiseDatabaseError(db, "PRAGMA data_version");
    return sqlite3_column_int64(statement.get(), 0);
  }

  std::string path_;
  DatabaseHandle db_;
  bool inRead_ = false;
  std::atomic<bool> interrupted_{false};
};

}  // namespace
}  // namespace sqlite

std::unique_ptr<Connection> OpenSqlite(const std::string& path) {
  return std::make_unique<sqlite::SqliteConnection>(path);
}

}  // namespace nrw
