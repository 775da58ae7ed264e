#include "export/deflate_stream.h"

#define ZLIB_CONST  // input pointers to const
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"

namespace waybook {
namespace {

constexpr int kLevel = 9;
constexpr int kRawWindowBits = -15;  // a 32 KiB window and no header
constexpr int kMemLevel = 8;         // as libzip uses for its entries
constexpr std::size_t kWindowSize = std::size_t{1} << 15;
constexpr unsigned kMaxThreads = 32;
// Chunks waiting or in work, per thread, before Write waits for room.
constexpr std::size_t kChunksPerThread = 2;
// zlib counts input and output in uInt.
constexpr std::size_t kMaxFeed = std::size_t{1} << 30;

[[noreturn]] void ThrowZlibError(const z_stream& stream, int code) {
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  const char* reason = stream.msg != nullptr ? stream.msg : zError(code);
  throw Error(
      Message(QT_TRANSLATE_NOOP("waybook", "Cannot compress data: zlib error (%1)"), {reason}));
}

// One deflate stream, reset for every chunk a thread compresses, and the
// thread's output buffer.
class ChunkDeflater {
 public:
  ChunkDeflater() {
    const int code =
        deflateInit2(&stream_, kLevel, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) ThrowZlibError(stream_, code);
  }
  ~ChunkDeflater() { deflateEnd(&stream_); }
  ChunkDeflater(const ChunkDeflater&) = delete;
  ChunkDeflater& operator=(const ChunkDeflater&) = delete;

  // Compresses `input` into `out`, primed with `window`, the data before
  // it; returns the input's CRC-32.
  std::uint32_t Compress(std::string_view window, std::string_view input, bool last,
                         std::string& out) {
    int code = deflateReset(&stream_);
    if (code != Z_OK) ThrowZlibError(stream_, code);
    if (!window.empty()) {
      code = deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(window.data()),
                                  static_cast<uInt>(window.size()));
      if (code != Z_OK) ThrowZlibError(stream_, code);
    }
    // A sync flush adds an empty stored block to what deflateBound allows for.
    const std::size_t bound = deflateBound(&stream_, static_cast<uLong>(input.size())) + 64;
    if (buffer_.size() < bound) buffer_.resize(bound);
    used_ = 0;
    SetOutput();

    const uLong crc =
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(input.data()), input.size());
    while (!input.empty()) {
      const std::size_t n = std::min(input.size(), kMaxFeed);
      Deflate(input.substr(0, n), Z_NO_FLUSH);
      input.remove_prefix(n);
    }
    Deflate({}, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.assign(reinterpret_cast<const char*>(buffer_.data()), used_);
    return static_cast<std::uint32_t>(crc);
  }

 private:
  void SetOutput() {
    const std::size_t room = std::min(buffer_.size() - used_, kMaxFeed);
    stream_.next_out = buffer_.data() + used_;
    stream_.avail_out = static_cast<uInt>(room);
  }

  void Deflate(std::string_view input, int flush) {
    stream_.next_in = reinterpret_cast<const Bytef*>(input.data());
    stream_.avail_in = static_cast<uInt>(input.size());
    for (;;) {
      const uInt room = stream_.avail_out;
      const int code = deflate(&stream_, flush);
      used_ += room - stream_.avail_out;
      if (code == Z_STREAM_END) return;
      if (code != Z_OK && code != Z_BUF_ERROR) ThrowZlibError(stream_, code);
      if (stream_.avail_out == 0) {
        // Output larger than the bound: rare, but not an error.
        if (used_ == buffer_.size()) buffer_.resize(buffer_.size() + buffer_.size() / 4 + 4096);
        SetOutput();
        continue;
      }
      // Room is left, so deflate took all input and completed a flush.
      if (flush != Z_FINISH) return;
      if (code == Z_BUF_ERROR) ThrowZlibError(stream_, code);
    }
  }

  z_stream stream_{};
  std::vector<Bytef> buffer_;
  std::size_t used_ = 0;
};

// A complete chunk and the window before it, copied so that the chunk
// stands alone once handed over.
struct ChunkJob {
  std::size_t index = 0;
  std::string window;
  std::string input;
  bool last = false;
};

struct ChunkResult {
  std::string bytes;
  std::uint32_t crc = 0;
  std::uint64_t length = 0;
};

// Keeps the last 32 KiB of the data in `history` as `chunk` is added to it.
void SlideWindow(std::string& history, std::string_view chunk) {
  if (chunk.size() >= kWindowSize) {
    history.assign(chunk.substr(chunk.size() - kWindowSize));
    return;
  }
  const std::size_t keep = std::min(history.size(), kWindowSize - chunk.size());
  history.erase(0, history.size() - keep);
  history.append(chunk);
}

}  // namespace

// The chunks handed over and not yet compressed, the threads that compress
// them, and their results in order. Threads start as chunks come, up to the
// number wished for; while none runs, the caller compresses each chunk as it
// hands it over.
class DeflateStream::Workers {
 public:
  Workers(unsigned threads, std::size_t chunkSize)
      : wanted_(threads), capacity_(kChunksPerThread * threads), chunkSize_(chunkSize) {
    // Reserved so that a thread never allocates outside its try block.
    spare_.reserve(capacity_);
    threads_.reserve(wanted_);
  }

  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    jobReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  bool Failed() const { return failed_.load(std::memory_order_acquire); }

  // The first failure of a thread or of the caller.
  std::exception_ptr FirstError() {
    std::lock_guard lock(mutex_);
    return error_;
  }

  // Records a failure; chunks not yet begun are dropped.
  void Fail(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    FailLocked(std::move(error));
  }

  // An empty buffer for the next chunk: one whose chunk has been
  // compressed, or a new one.
  std::string TakeBuffer() {
    {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        std::string buffer = std::move(spare_.back());
        spare_.pop_back();
        buffer.clear();
        return buffer;
      }
    }
    std::string buffer;
    buffer.reserve(chunkSize_);
    return buffer;
  }

  // Takes a complete chunk, waiting while the queue is full. Returns early
  // when the stream has failed; the caller then finds Failed().
  void Submit(std::string window, std::string input, bool last) {
    std::unique_lock lock(mutex_);
    jobDone_.wait(lock, [this] { return stopping_ || queue_.size() + inWork_ < capacity_; });
    if (stopping_) return;
    results_.emplace_back();
    queue_.push_back({results_.size() - 1, std::move(window), std::move(input), last});
    if (!last && wanted_ > 1 && threads_.size() < wanted_) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // Fewer threads than wished for: those running do the work.
      }
    }
    if (threads_.empty()) {
      RunNext(lock, own_);
    } else {
      jobReady_.notify_one();
    }
  }

  // Compresses chunks still queued on the calling thread too, waits for
  // those in work and returns the results in order; empty when the stream
  // has failed.
  std::vector<ChunkResult> Drain() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_) return {};
      if (!queue_.empty()) {
        RunNext(lock, own_);
      } else if (inWork_ > 0) {
        jobDone_.wait(lock);
      } else {
        return std::move(results_);
      }
    }
  }

 private:
  void Work() noexcept {
    std::optional<ChunkDeflater> deflater;
    std::unique_lock lock(mutex_);
    for (;;) {
      jobReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      RunNext(lock, deflater);
    }
  }

  // Compresses the first chunk in the queue with the lock released.
  void RunNext(std::unique_lock<std::mutex>& lock, std::optional<ChunkDeflater>& deflater) {
    ChunkJob job = std::move(queue_.front());
    queue_.pop_front();
    ++inWork_;
    lock.unlock();
    ChunkResult result;
    std::exception_ptr error;
    try {
      if (!deflater) deflater.emplace();
      result.crc = deflater->Compress(job.window, job.input, job.last, result.bytes);
      result.length = job.input.size();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    --inWork_;
    if (error) {
      FailLocked(std::move(error));
    } else if (!stopping_) {
      results_[job.index] = std::move(result);
      if (spare_.size() < capacity_) spare_.push_back(std::move(job.input));
    }
    jobDone_.notify_all();
  }

  void FailLocked(std::exception_ptr error) {
    if (!error_) error_ = std::move(error);
    failed_.store(true, std::memory_order_release);
    stopping_ = true;
    queue_.clear();
    jobReady_.notify_all();
    jobDone_.notify_all();
  }

  const unsigned wanted_;
  const std::size_t capacity_;
  const std::size_t chunkSize_;
  std::optional<ChunkDeflater> own_;  // used by the writing thread only

  std::mutex mutex_;
  std::condition_variable jobReady_;  // a chunk was queued, or stop
  std::condition_variable jobDone_;   // a chunk was compressed, or stop
  std::deque<ChunkJob> queue_;
  std::size_t inWork_ = 0;
  std::vector<ChunkResult> results_;  // by chunk index
  std::vector<std::string> spare_;    // buffers of compressed chunks
  bool stopping_ = false;             // failed, or the stream is destroyed
  std::exception_ptr error_;
  std::atomic<bool> failed_{false};
  std::vector<std::thread> threads_;
};

namespace {

unsigned ThreadCount(const ParallelDeflateOptions& options) {
  const unsigned threads =
      options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  return std::clamp(threads, 1u, kMaxThreads);
}

}  // namespace

DeflateStream::DeflateStream(const ParallelDeflateOptions& options)
    : chunkSize_(std::max<std::size_t>(options.chunkSize, 1)),
      workers_(std::make_unique<Workers>(ThreadCount(options), chunkSize_)) {
  chunk_ = workers_->TakeBuffer();
}

DeflateStream::~DeflateStream() = default;

void DeflateStream::Write(std::string_view bytes) {
  if (!workers_ || workers_->Failed()) [[unlikely]] {
    Rethrow();
  }
  while (!bytes.empty()) {
    // A full chunk is handed over only when more data follows, so that the
    // last chunk, the one that ends the stream, is never empty but for
    // empty data.
    if (chunk_.size() == chunkSize_) HandOver(false);
    const std::size_t n = std::min(bytes.size(), chunkSize_ - chunk_.size());
    chunk_.append(bytes.data(), n);
    size_ += n;
    bytes.remove_prefix(n);
  }
}

DeflatedData DeflateStream::Finish() {
  if (!workers_ || workers_->Failed()) Rethrow();
  DeflatedData result;
  try {
    HandOver(true);
    std::vector<ChunkResult> chunks = workers_->Drain();
    if (workers_->Failed()) Rethrow();
    std::size_t total = 0;
    for (const ChunkResult& chunk : chunks) total += chunk.bytes.size();
    result.bytes.reserve(total);
    uLong crc = crc32_z(0, nullptr, 0);
    for (ChunkResult& chunk : chunks) {
      result.bytes += chunk.bytes;
      std::string().swap(chunk.bytes);
      crc = crc32_combine(crc, chunk.crc, static_cast<z_off_t>(chunk.length));
    }
    result.crc = static_cast<std::uint32_t>(crc);
    result.size = size_;
  } catch (const std::bad_alloc&) {
    workers_->Fail(std::current_exception());
    Rethrow();
  }
  workers_.reset();
  return result;
}

void DeflateStream::HandOver(bool last) {
  try {
    std::string window = history_;
    if (!last) SlideWindow(history_, chunk_);
    std::string input = std::exchange(chunk_, last ? std::string() : workers_->TakeBuffer());
    workers_->Submit(std::move(window), std::move(input), last);
  } catch (...) {
    workers_->Fail(std::current_exception());
  }
  if (workers_->Failed()) Rethrow();
}

void DeflateStream::Rethrow() const {
  if (!workers_) throw std::logic_error("DeflateStream used after Finish");
  const std::exception_ptr error = workers_->FirstError();
  if (!error) throw std::logic_error("DeflateStream failed without an error");
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Not enough memory to compress %1 bytes"),
                        {std::to_string(size_)}));
  }
}

}  // namespace waybook
