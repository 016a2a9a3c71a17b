// The demo payroll on PostgreSQL, in the steps of a load:
//  1. one coordinating session takes the database's load lock (one load at a time), drops
//     what a load that was killed may have left, checks the tables already there and
//     creates the load's tables, bare;
//  2. the generator's rows go to the pool's sessions in binary COPY as they are made;
//  3. the pool builds every index (the primary keys' unique indexes among them), the
//     coordinator declares the keys on them, and the pool checks each table's foreign keys
//     and gathers its statistics (ANALYZE of those tables alone);
//  4. one transaction on the coordinator swaps the load's tables in for the old ones.
// The stop is looked at in every wait of every session; until the swap's COMMIT is sent, a
// stop or a failure cancels what runs, closes the pool and drops the load's tables, while
// the old ones were never touched. The swap's COMMIT itself runs to its end.
#include "payroll/PostgresLoader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "payroll/BinaryCopy.h"
#include "payroll/DemoTables.h"
#include "payroll/LoadSchema.h"
#include "payroll/LoadSession.h"
#include "payroll/Schema.h"
#include "payroll/SessionPool.h"
#include "payroll/TableCopies.h"

namespace payroll {
namespace {

using std::chrono::seconds;

// Every session of the load: warnings but no notices ("does not exist, skipping"); the
// load's own commits need not wait for the disk, since only the swap's matters (it runs
// on the coordinator, with the server's setting); index sorts in memory.
constexpr char kPoolSetUp[] =
    "SET client_min_messages = warning; SET synchronous_commit = off; "
    "SET maintenance_work_mem = '256MB'; SET max_parallel_maintenance_workers = 4";
// The key of the advisory lock that keeps two loads from one database at once.
constexpr char kLoadLock[] = "hashtext('nrw demo-db load')";
// How long cleaning up after a stop or a failure, and the swap's commit, may take.
constexpr seconds kCleanUpLimit{30};
constexpr seconds kCommitLimit{300};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

std::vector<std::string> SplitColumns(std::string_view columns) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= columns.size()) {
    const size_t comma = std::min(columns.find(',', start), columns.size());
    std::string_view name = columns.substr(start, comma - start);
    while (!name.empty() && name.front() == ' ')
      name.remove_prefix(1);
    names.emplace_back(name);
    start = comma + 1;
  }
  return names;
}

class Load {
 public:
  Load(const DemoOptions& options, const std::string& conninfo, const LoadProgress& progress)
      : options_(options),
        conninfo_(conninfo),
        progress_(progress),
        tables_(LoadTables(SplitSchema(SqliteSchemaDdl()))),
        stepsAfterRows_(StepsAfterRows(tables_)) {}

  void Run() {
    try {
      Prepare();
      {
        SessionPool pool(conninfo_, stop_, std::max(1, options_.threads), kPoolSetUp);
        WriteRows(pool);
        BuildKeys(pool);
      }
      SwapIn();
    } catch (...) {
      // The pool is gone (its sessions cancelled and closed, their locks released) before
      // the load's tables are dropped.
      CleanUp();
      throw;
    }
  }

 private:
  void Prepare() {
    coordinator_ = std::make_unique<LoadSession>(conninfo_, stop_);
    coordinator_->Exec("SET client_min_messages = warning");
    const auto locked =
        coordinator_->Query(std::string("SELECT pg_try_advisory_lock(") + kLoadLock + ")");
    if (locked.empty() || locked[0][0] != "t")
      throw LoadInProgress(nrw::Tr("another nrw demo-db is loading this database"));
    // What a load that was killed left; the lock says no load is running.
    coordinator_->Exec(DropLoadTables(tables_));
    CheckExistingTables();
    created_ = true;
    for (const LoadTable& table : tables_)
      coordinator_->Exec(CreateLoadTable(table));
  }

  // Refuses a database that holds tables, unless forced; forced, only the payroll tables go.
  void CheckExistingTables() {
    const auto found = coordinator_->Query(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = "
        "current_schema() ORDER BY 1");
    std::set<std::string> payrollTables;
    for (const LoadTable& table : tables_)
      payrollTables.insert(Lower(table.name));
    bool payroll = false;
    std::string others;
    for (const auto& row : found) {
      if (payrollTables.count(row[0]))
        payroll = true;
      else
        others += others.empty() ? row[0] : ", " + row[0];
    }
    if (options_.force)
      return;
    if (payroll)
      throw DatabaseNotEmpty(nrw::Tr(
          "the PostgreSQL database already holds the payroll tables (--force replaces them)"));
    if (!others.empty())
      throw DatabaseNotEmpty(nrw::TrFormat(
          "the PostgreSQL database holds other tables ({}); --force loads the demo beside them",
          others));
  }

  // The server types of each demo table's columns, in the order its rows give them.
  std::array<std::vector<CopyType>, kDemoTableCount> ColumnTypes() {
    std::array<std::vector<CopyType>, kDemoTableCount> types;
    for (const DemoTableColumns& table : DemoTables()) {
      const std::string loaded = LoadName(table.name);
      std::map<std::string, unsigned> oids;
      for (const auto& row :
           coordinator_->Query("SELECT attname, atttypid FROM pg_attribute WHERE attrelid = '" +
                               Lower(loaded) + "'::regclass AND attnum > 0 AND NOT attisdropped"))
        oids[row[0]] = static_cast<unsigned>(std::stoul(row[1]));
      for (const std::string& column : SplitColumns(table.columns)) {
        const auto oid = oids.find(Lower(column));
        if (oid == oids.end())
          throw nrw::Exception(nrw::TrFormat("the payroll schema has no column {}.{}",
                                             std::string(table.name), column));
        types[static_cast<size_t>(table.table)].push_back(
            CopyTypeOfOid(oid->second, std::string(table.name) + "." + column));
      }
    }
    return types;
  }

  void WriteRows(SessionPool& pool) {
    TableCopies copies(pool, ColumnTypes());
    MakeDemoRows(options_, copies, [this](size_t written, size_t parts) {
      parts_ = static_cast<int>(parts);
      Progress(static_cast<int>(written));
    });
    copies.Flush();
    pool.Wait();
    for (const DemoTableColumns& table : DemoTables())
      rows_[Lower(table.name)] = copies.Rows(table.table);
  }

  // The tables from the one with most rows, which takes longest, so that it starts first.
  std::vector<const LoadTable*> BiggestFirst() const {
    std::vector<const LoadTable*> order;
    for (const LoadTable& table : tables_)
      order.push_back(&table);
    std::stable_sort(order.begin(), order.end(), [this](const LoadTable* a, const LoadTable* b) {
      return RowsOf(*a) > RowsOf(*b);
    });
    return order;
  }

  size_t RowsOf(const LoadTable& table) const {
    const auto found = rows_.find(Lower(table.name));
    return found == rows_.end() ? 0 : found->second;
  }

  void BuildKeys(SessionPool& pool) {
    const auto shown = [this](size_t) { Progress(parts_ + stepsDone_.load()); };
    for (const LoadTable* table : BiggestFirst()) {
      for (const std::string& statement : BuildIndexes(*table))
        Submit(pool, {statement});
    }
    pool.Wait(shown);

    for (const LoadTable& table : tables_) {
      if (const std::string key = DeclarePrimaryKey(table); !key.empty())
        coordinator_->Exec(key);
    }
    for (const LoadTable& table : tables_) {
      for (const std::string& key : DeclareForeignKeys(table))
        coordinator_->Exec(key);
    }

    // A table's checks and its statistics one after another (each locks the table against
    // the other); the tables side by side.
    for (const LoadTable* table : BiggestFirst()) {
      std::vector<std::string> statements = CheckForeignKeys(*table);
      statements.push_back("ANALYZE " + LoadName(table->name));
      Submit(pool, std::move(statements));
    }
    pool.Wait(shown);
  }

  // Queues statements to run one after another on one session: one step of the load.
  void Submit(SessionPool& pool, std::vector<std::string> statements) {
    pool.Submit(
        [this, statements = std::move(statements)](LoadSession& session) {
          for (const std::string& statement : statements)
            session.Exec(statement);
          stepsDone_.fetch_add(1);
        },
        SIZE_MAX);
  }

  void SwapIn() {
    std::string transaction = "BEGIN";
    for (const std::string& statement : SwapInLoadTables(tables_))
      transaction += "; " + statement;
    coordinator_->Exec(transaction);
    // The last moment a stop takes effect: from the COMMIT on, the load completes.
    stop_.ThrowIfRequested();
    coordinator_->IgnoreStopFor(kCommitLimit);
    coordinator_->Exec("COMMIT");
    created_ = false;
    Progress(TotalSteps());
  }

  void CleanUp() noexcept {
    if (!created_)
      return;
    try {
      std::unique_ptr<LoadSession> session = std::move(coordinator_);
      if (session) {
        session->IgnoreStopFor(kCleanUpLimit);
        if (session->InTransaction())
          session->Exec("ROLLBACK");
      }
      if (!session || !session->Usable())
        session = std::make_unique<LoadSession>(conninfo_, stop_, kCleanUpLimit);
      session->Exec(DropLoadTables(tables_));
    } catch (...) {
      // What is left is dropped by the next load; the failure that ended this one is the
      // one to report.
    }
  }

  // The parts of the payroll, then one step per index, one per table's checks, the swap.
  int TotalSteps() const { return parts_ + stepsAfterRows_ + 1; }

  static int StepsAfterRows(const std::vector<LoadTable>& tables) {
    size_t steps = 0;
    for (const LoadTable& table : tables)
      steps += BuildIndexes(table).size() + 1;
    return static_cast<int>(steps);
  }

  void Progress(int done) {
    if (progress_)
      progress_(done, TotalSteps());
  }

  const DemoOptions& options_;
  const std::string& conninfo_;
  const LoadProgress& progress_;
  const std::vector<LoadTable> tables_;
  const int stepsAfterRows_;
  LoadStop stop_;
  std::unique_ptr<LoadSession> coordinator_;
  bool created_ = false;  // the load's tables may exist
  int parts_ = 0;
  std::atomic<int> stepsDone_{0};  // of the pool's steps after the rows
  std::map<std::string, size_t> rows_;
};

}  // namespace

void GenerateDemoPostgres(const DemoOptions& options, const std::string& conninfo,
                          const LoadProgress& progress) {
  CheckDemoOptions(options);
  Load(options, conninfo, progress).Run();
}

}  // namespace payroll
