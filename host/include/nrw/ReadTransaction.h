// One read transaction around a run (Connection::BeginRead and EndRead), ended on every
// path: End raises its error after a run that went well; the destructor, reached when the
// run failed, drops its error, since the run's own is the one to report.
#pragma once

#include "nrw/Connection.h"

namespace nrw {

class ReadTransaction {
 public:
  // With `jobs` above 1 the connection opens that many read connections on the same
  // snapshot (Connection::BeginRead).
  explicit ReadTransaction(Connection& connection, int jobs = 1) : connection_(&connection) {
    connection_->BeginRead(jobs);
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
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

  // Ends the transaction, raising its error.
  void End() {
    Connection* connection = connection_;
    connection_ = nullptr;
    connection->EndRead();
  }

 private:
  Connection* connection_;
};

}  // namespace nrw
