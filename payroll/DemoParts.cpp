// The parts' threads and their bounded queues. Each part has a queue of row blocks; a
// thread that makes a part pushes a block whenever it is full and waits while its queue is
// at its bound. When the writer fails or an error ends the generation, every queue is
// cancelled, and a thread whose push is refused abandons its part.
#include "payroll/DemoParts.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "nrw/Interrupt.h"
#include "payroll/DemoRowBlock.h"

namespace payroll {
namespace {

constexpr size_t kBlockRows = 2048;
constexpr size_t kQueueBlocks = 4;
// Parts made ahead of the writer, per thread.
constexpr size_t kPartsAheadPerThread = 2;

// Raised inside a part when the generation was given up.
struct PartAbandoned {};

class PartQueue {
 public:
  bool Push(DemoRowBlock block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || blocks_.size() < kQueueBlocks; });
    if (cancelled_)
      return false;
    blocks_.push_back(std::move(block));
    changed_.notify_all();
    return true;
  }
  void Finish(std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    error_ = std::move(error);
    changed_.notify_all();
  }
  std::optional<DemoRowBlock> Pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !blocks_.empty() || finished_; });
    if (!blocks_.empty()) {
      DemoRowBlock block = std::move(blocks_.front());
      blocks_.pop_front();
      changed_.notify_all();
      return block;
    }
    if (error_)
      std::rethrow_exception(error_);
    return std::nullopt;
  }
  void Cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    blocks_.clear();
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<DemoRowBlock> blocks_;
  bool finished_ = false;
  bool cancelled_ = false;
  std::exception_ptr error_;
};

// The rows of one part, into its queue a block at a time.
class QueueSink final : public DemoRowSink {
 public:
  explicit QueueSink(PartQueue& queue) : queue_(queue) {}
  void AddRow(DemoTable table, std::span<const SqlValue> row) override {
    block_.AddRow(table, row);
    if (block_.RowCount() >= kBlockRows)
      PushBlock();
  }
  void PushBlock() {
    if (block_.RowCount() == 0)
      return;
    if (!queue_.Push(std::exchange(block_, DemoRowBlock{})))
      throw PartAbandoned{};
  }

 private:
  PartQueue& queue_;
  DemoRowBlock block_;
};

class PartThreads {
 public:
  PartThreads(size_t count, int threads,
              const std::function<void(size_t part, DemoRowSink& sink)>& make)
      : make_(make), queues_(count), ahead_(kPartsAheadPerThread * static_cast<size_t>(threads)) {
    for (int i = 0; i < threads; ++i)
      threads_.emplace_back([this] { Work(); });
  }
  ~PartThreads() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      for (const std::shared_ptr<PartQueue>& queue : queues_) {
        if (queue)
          queue->Cancel();
      }
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
      thread.join();
  }
  PartThreads(const PartThreads&) = delete;
  PartThreads& operator=(const PartThreads&) = delete;

  void WriteAll(DemoRowSink& writer, const std::function<void(size_t part)>& written) {
    for (size_t part = 0; part < queues_.size(); ++part) {
      std::shared_ptr<PartQueue> queue;
      {
        std::unique_lock lock(mutex_);
        written_ = part;
        changed_.notify_all();
        changed_.wait(lock, [&] { return queues_[part] != nullptr; });
        queue = queues_[part];
      }
      while (std::optional<DemoRowBlock> block = queue->Pop()) {
        nrw::ThrowIfInterrupted();
        block->WriteTo(writer);
      }
      {
        const std::lock_guard lock(mutex_);
        queues_[part].reset();
      }
      if (written)
        written(part);
    }
  }

 private:
  void Work() {
    while (true) {
      size_t part;
      std::shared_ptr<PartQueue> queue;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          return stopping_ || next_ >= queues_.size() || next_ < written_ + ahead_;
        });
        if (stopping_ || next_ >= queues_.size())
          return;
        part = next_++;
        queue = std::make_shared<PartQueue>();
        queues_[part] = queue;
        changed_.notify_all();
      }
      std::exception_ptr error;
      try {
        QueueSink sink(*queue);
        make_(part, sink);
        sink.PushBlock();
      } catch (const PartAbandoned&) {
        continue;
      } catch (...) {
        error = std::current_exception();
      }
      queue->Finish(error);
    }
  }

  const std::function<void(size_t part, DemoRowSink& sink)>& make_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<PartQueue>> queues_;  // of the parts started and not yet written
  size_t next_ = 0;                                 // the next part to start
  size_t written_ = 0;                              // the part the writer is at
  const size_t ahead_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void MakePartsInOrder(size_t count, int threads,
                      const std::function<void(size_t part, DemoRowSink& sink)>& make,
                      DemoRowSink& writer, const std::function<void(size_t part)>& written) {
  if (threads <= 1) {
    for (size_t part = 0; part < count; ++part) {
      nrw::ThrowIfInterrupted();
      make(part, writer);
      if (written)
        written(part);
    }
    return;
  }
  PartThreads parts(count, threads, make);
  parts.WriteAll(writer, written);
}

}  // namespace payroll
