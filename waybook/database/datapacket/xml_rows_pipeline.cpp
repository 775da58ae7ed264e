#include "database/datapacket/xml_rows_pipeline.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace waybook {
namespace {

// Chunk n is formatted into slot n % kSlots by whichever thread claims it
// first; the calling thread hands the slots on in order and formats chunks
// itself while the next one to hand on is not ready. A chunk is claimed
// only when its slot has been handed on: at most kSlots chunks of text are
// held at a time.
class ChunkPipeline {
 public:
  static constexpr std::size_t kSlots = 8;

  ChunkPipeline(const XmlRows& rows, std::size_t begin, std::size_t rowsPerChunk,
                std::string_view end)
      : rows_(rows),
        begin_(begin),
        rowsPerChunk_(rowsPerChunk),
        end_(end),
        chunks_((rows.Count() - begin + rowsPerChunk - 1) / rowsPerChunk) {
    worker_ = std::jthread([this] { work(); });
  }

  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Stops the worker after the chunk it is formatting; the thread is joined
  // as it goes, before the slots.
  ~ChunkPipeline() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    claimable_.notify_all();
  }

  void Run(const std::function<void(std::string_view)>& sink) {
    std::unique_lock lock(mutex_);
    while (handedOn_ < chunks_) {
      if (failure_) std::rethrow_exception(failure_);
      Slot& slot = slots_[handedOn_ % kSlots];
      if (slot.ready) {
        slot.ready = false;
        lock.unlock();
        sink(slot.text.Text());
        lock.lock();
        ++handedOn_;
        claimable_.notify_one();
      } else if (canClaim()) {
        formatClaimed(lock);
      } else {
        ready_.wait(lock, [&] { return slot.ready || failure_; });
      }
    }
  }

 private:
  struct Slot {
    RowText text;
    bool ready = false;  // holds its chunk's text, not yet handed on
  };

  bool canClaim() const { return claimed_ < chunks_ && claimed_ < handedOn_ + kSlots; }

  // Claims the next chunk and formats it with the lock released.
  void formatClaimed(std::unique_lock<std::mutex>& lock) {
    const std::size_t chunk = claimed_++;
    Slot& slot = slots_[chunk % kSlots];
    lock.unlock();
    slot.text.Clear();
    const std::size_t first = begin_ + chunk * rowsPerChunk_;
    rows_.Append(slot.text, first, std::min(first + rowsPerChunk_, rows_.Count()));
    if (chunk + 1 == chunks_) slot.text.Append(end_);
    lock.lock();
    slot.ready = true;
  }

  void work() {
    try {
      std::unique_lock lock(mutex_);
      while (true) {
        claimable_.wait(lock, [&] { return stop_ || claimed_ == chunks_ || canClaim(); });
        if (stop_ || claimed_ == chunks_) return;
        formatClaimed(lock);
        ready_.notify_one();
      }
    } catch (...) {
      {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
      }
      ready_.notify_one();
    }
  }

  const XmlRows& rows_;
  const std::size_t begin_;
  const std::size_t rowsPerChunk_;
  const std::string_view end_;
  const std::size_t chunks_;

  std::mutex mutex_;
  std::condition_variable claimable_;  // a slot was handed on, or stop
  std::condition_variable ready_;      // the worker formatted a chunk, or failed
  std::array<Slot, kSlots> slots_;
  std::size_t claimed_ = 0;   // chunks claimed by either thread
  std::size_t handedOn_ = 0;  // chunks given to the sink
  bool stop_ = false;
  std::exception_ptr failure_;  // what stopped the worker
  std::jthread worker_;         // last: joined before the rest goes
};

}  // namespace

bool WriteRowsOnTwoThreads(const XmlRows& rows, std::size_t begin, std::size_t rowsPerChunk,
                           std::string_view end,
                           const std::function<void(std::string_view)>& sink) {
  std::optional<ChunkPipeline> pipeline;
  try {
    pipeline.emplace(rows, begin, std::max<std::size_t>(rowsPerChunk, 1), end);
  } catch (const std::system_error&) {
    return false;  // no thread to be had: the caller writes on alone
  }
  pipeline->Run(sink);
  return true;
}

}  // namespace waybook
