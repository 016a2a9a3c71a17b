// How one executed statement went, for the statement trace: how long the run waited for its
// rows, how long the database worked on it, how many rows it returned and which connection
// answered it. Filled in from the threads that take part (the run's reader, the read
// connection that ran it) while its result is read; final once the result is released and
// the read transaction has ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace nrw {

class StatementTimes {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // The connection numbers: the run's own connection, which also answers from a kept
  // result; its read connections are numbered from 1.
  static constexpr int kOwnConnection = 0;

  struct Figures {
    Duration waited{};  // the run stood waiting for the statement's rows
    Duration ran{};     // the database stepped through the statement
    Duration read{};    // the run worked on its rows, between its steps
    int64_t rows = 0;   // rows the statement returned
    int connection = kOwnConnection;
    bool kept = false;  // answered from a result kept earlier in the read transaction
  };

  void AddWait(Duration waited);
  // What the run's own connection spent on the statement and the rows it read.
  void Add(Duration waited, Duration ran, int64_t rows);
  // The run's own time on the rows of a result, once it is released.
  void AddRead(Duration read);
  // What the read connection that ran the statement counted, replacing the run's own.
  void SetRun(Duration ran, int64_t rows, int connection);
  void SetKept(int64_t rows);

  Figures Get() const;

 private:
  mutable std::mutex mutex_;
  Figures figures_;
};

}  // namespace nrw
