// Sessions of the PostgreSQL loader working side by side: one thread per session takes the
// next job from a bounded queue and runs it on its session. The first failure of a job
// abandons the load (LoadStop::Abandon), so that every other session stops at its next
// wait; Submit and Wait then raise that failure.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "payroll/LoadSession.h"

namespace payroll {

class SessionPool {
 public:
  using Job = std::function<void(LoadSession&)>;

  // Connects `sessions` sessions (at least one; raises when none can connect, and settles
  // for those that did when the server refuses more); each runs `setUp` first.
  SessionPool(const std::string& conninfo, LoadStop& stop, int sessions, const std::string& setUp);
  // Stops the threads; jobs not started are dropped.
  ~SessionPool();
  SessionPool(const SessionPool&) = delete;
  SessionPool& operator=(const SessionPool&) = delete;

  int Size() const { return static_cast<int>(sessions_.size()); }

  // Queues a job, waiting while `bound` jobs are queued and not started; raises the
  // failure of an earlier job, or the stop.
  void Submit(Job job, size_t bound);
  // Until every job submitted has run, calling `finished` with their count as they end
  // (on this thread); raises the first failure, or the stop.
  void Wait(const std::function<void(size_t done)>& finished = nullptr);

 private:
  void Work(LoadSession& session);
  void RaiseFailure();

  LoadStop& stop_;
  std::vector<std::unique_ptr<LoadSession>> sessions_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queued_;
  size_t running_ = 0;
  size_t done_ = 0;
  bool closing_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

}  // namespace payroll
