// The loader's session threads and their queue of jobs.
#include "payroll/SessionPool.h"

#include <chrono>

#include "nrw/Interrupt.h"

namespace payroll {
namespace {

// How often a thread blocked on the queue looks at the stop.
constexpr std::chrono::milliseconds kStopSlice{50};

}  // namespace

// Opens the sessions one by one on the calling thread, then starts a thread for each that runs
// Work on the shared queue. The queue, the counters and the failure are guarded by mutex_, and
// changed_ wakes both workers and callers. Submit and Wait sleep in short slices, so they see a
// stop even when nothing notifies them.
SessionPool::SessionPool(const std::string& conninfo, LoadStop& stop, int sessions,
                         const std::string& setUp)
    : stop_(stop) {
  for (int i = 0; i < std::max(1, sessions); ++i) {
    try {
      auto session = std::make_unique<LoadSession>(conninfo, stop_);
      session->Exec(setUp);
      sessions_.push_back(std::move(session));
    } catch (const nrw::EInterrupted&) {
      // Caught apart so that a stop is not taken for a server refusing connections, which would
      // let the load go on with fewer sessions.
      throw;
    } catch (const nrw::Exception&) {
      // A server that takes fewer connections than asked: the load goes on with fewer.
      if (sessions_.empty())
        throw;
      break;
    }
  }
  // Threads start only once sessions_ has its final size: each lambda refers to an element of the
  // vector, which a later push_back could move.
  for (const std::unique_ptr<LoadSession>& session : sessions_)
    threads_.emplace_back([this, &session] { Work(*session); });
}

SessionPool::~SessionPool() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    queued_.clear();
  }
  changed_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void SessionPool::Submit(Job job, size_t bound) {
  std::unique_lock lock(mutex_);
  while (!failure_ && queued_.size() >= bound) {
    if (stop_.Requested())
      break;
    changed_.wait_for(lock, kStopSlice);
  }
  // A failing job also abandons the stop, so its failure is raised first to report the cause.
  RaiseFailure();
  stop_.ThrowIfRequested();
  queued_.push_back(std::move(job));
  changed_.notify_all();
}

void SessionPool::Wait(const std::function<void(size_t done)>& finished) {
  std::unique_lock lock(mutex_);
  size_t reported = done_;
  while (!failure_ && (!queued_.empty() || running_ > 0)) {
    if (stop_.Requested())
      break;
    changed_.wait_for(lock, kStopSlice);
    if (finished && done_ != reported) {
      reported = done_;
      // Unlocked so that workers can take and finish jobs while the callback runs.
      lock.unlock();
      finished(reported);
      lock.lock();
    }
  }
  RaiseFailure();
  stop_.ThrowIfRequested();
  // Reports jobs that ended during the last callback, after which the loop may exit without
  // another round.
  if (finished && done_ != reported)
    finished(done_);
}

void SessionPool::RaiseFailure() {
  if (failure_)
    std::rethrow_exception(failure_);
}

void SessionPool::Work(LoadSession& session) {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return closing_ || !queued_.empty(); });
    if (closing_)
      return;
    Job job = std::move(queued_.front());
    queued_.pop_front();
    // Counted under the same lock as the pop, so Wait cannot find the queue empty and running_ at
    // 0 while this job is in hand.
    ++running_;
    changed_.notify_all();
    lock.unlock();
    std::exception_ptr failure;
    try {
      job(session);
    } catch (const ELoadAbandoned&) {
      // Another job's failure stopped this one: that failure is the one reported.
    } catch (...) {
      failure = std::current_exception();
      stop_.Abandon();
    }
    lock.lock();
    --running_;
    ++done_;
    if (failure && !failure_)
      failure_ = failure;
    changed_.notify_all();
  }
}

}  // namespace payroll
