// The payroll database of a run: checking the file named on the command line, the path
// SQLite is given, and the one read transaction a run reads inside.
#pragma once

#include <string>

#include "nrw/Connection.h"

namespace nrw::app {

// Raises UsageError unless `database` names an existing regular file (SQLite).
void CheckDatabaseFile(const std::string& database);

// Raises UsageError naming `database` and the tables of the payroll schema it lacks, when
// it lacks any: an empty or foreign database would otherwise fail at the first statement
// with a bare "no such table".
void CheckPayrollTables(Connection& connection, const std::string& database);

// SQLite reads a name beginning with "file:" as a URI with options; a path that begins with
// "/" or "./" is always a plain file name.
std::string PlainFilePath(const std::string& path);

// One read transaction around a run; ended on every path.
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& connection) : connection_(&connection) {
    connection_->BeginRead();
  }
  ~ReadTransaction() {
    if (connection_ == nullptr)
      return;
    try {
      connection_->EndRead();
    } catch (...) {
      // The run already failed; its error is the one to report.
    }
  }
  // Ends the transaction, raising its error.
  void End() {
    Connection* connection = connection_;
    connection_ = nullptr;
    connection->EndRead();
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Connection* connection_;
};

}  // namespace nrw::app
