// The figures of one executed statement, under a lock: the run's reader and the read
// connection that ran the statement fill them in from their own threads.
#include "nrw/StatementTimes.h"

namespace nrw {

void StatementTimes::AddWait(Duration waited) {
  const std::lock_guard lock(mutex_);
  figures_.waited += waited;
}

void StatementTimes::Add(Duration waited, Duration ran, int64_t rows) {
  const std::lock_guard lock(mutex_);
  figures_.waited += waited;
  figures_.ran += ran;
  figures_.rows += rows;
}

void StatementTimes::AddRead(Duration read) {
  const std::lock_guard lock(mutex_);
  figures_.read += read;
}

void StatementTimes::SetRun(Duration ran, int64_t rows, int connection) {
  const std::lock_guard lock(mutex_);
  figures_.ran = ran;
  figures_.rows = rows;
  figures_.connection = connection;
}

void StatementTimes::SetKept(int64_t rows) {
  const std::lock_guard lock(mutex_);
  figures_.rows = rows;
  figures_.kept = true;
}

StatementTimes::Figures StatementTimes::Get() const {
  const std::lock_guard lock(mutex_);
  return figures_;
}

}  // namespace nrw
