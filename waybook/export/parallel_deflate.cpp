#include "export/parallel_deflate.h"

#define ZLIB_CONST  // input pointers to const
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "database/error.h"

namespace waybook {
namespace {

constexpr int kLevel = 9;
constexpr int kRawWindowBits = -15;  // a 32 KiB window and no header
constexpr int kMemLevel = 8;         // as libzip uses for its entries
constexpr std::size_t kWindowSize = std::size_t{1} << 15;
constexpr unsigned kMaxThreads = 32;
// zlib counts input and output in uInt.
constexpr std::size_t kMaxFeed = std::size_t{1} << 30;

[[noreturn]] void ThrowZlibError(const z_stream& stream, int code) {
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  const char* reason = stream.msg != nullptr ? stream.msg : zError(code);
  throw Error(std::string("Cannot compress data: zlib error (") + reason + ")");
}

// The pieces as one sequence of bytes.
class PieceSequence {
 public:
  explicit PieceSequence(std::span<const std::string_view> pieces) : pieces_(pieces) {
    starts_.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
      starts_.push_back(size_);
      size_ += piece.size();
    }
  }

  std::uint64_t size() const { return size_; }

  // Calls `use` with the non-empty parts of [begin, end), in order.
  template <typename Use>
  void ForEach(std::uint64_t begin, std::uint64_t end, Use&& use) const {
    auto at = std::upper_bound(starts_.begin(), starts_.end(), begin);
    std::size_t i = at == starts_.begin() ? 0 : static_cast<std::size_t>(at - starts_.begin()) - 1;
    for (; begin < end && i < pieces_.size(); ++i) {
      const std::uint64_t pieceEnd = starts_[i] + pieces_[i].size();
      if (pieceEnd <= begin) continue;
      const std::uint64_t partEnd = std::min(end, pieceEnd);
      use(pieces_[i].substr(static_cast<std::size_t>(begin - starts_[i]),
                            static_cast<std::size_t>(partEnd - begin)));
      begin = partEnd;
    }
  }

  // [begin, end) in one view: into the piece that holds it, or into
  // `scratch` when it crosses pieces.
  std::string_view View(std::uint64_t begin, std::uint64_t end, std::string& scratch) const {
    std::string_view single;
    int parts = 0;
    ForEach(begin, end, [&](std::string_view part) {
      single = part;
      ++parts;
    });
    if (parts <= 1) return single;
    scratch.clear();
    ForEach(begin, end, [&](std::string_view part) { scratch.append(part); });
    return scratch;
  }

 private:
  std::span<const std::string_view> pieces_;
  std::vector<std::uint64_t> starts_;
  std::uint64_t size_ = 0;
};

// One deflate stream, reset for every chunk a worker compresses, and the
// worker's output buffer.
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

  // Compresses [begin, end) of the data into `out`, primed with the window
  // before it; returns the chunk's CRC-32.
  std::uint32_t Compress(const PieceSequence& data, std::uint64_t begin, std::uint64_t end,
                         bool last, std::string& out) {
    int code = deflateReset(&stream_);
    if (code != Z_OK) ThrowZlibError(stream_, code);
    if (begin > 0) {
      const std::string_view window =
          data.View(begin - std::min<std::uint64_t>(begin, kWindowSize), begin, dictionary_);
      code = deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(window.data()),
                                  static_cast<uInt>(window.size()));
      if (code != Z_OK) ThrowZlibError(stream_, code);
    }
    const auto length = static_cast<std::size_t>(end - begin);
    // A sync flush adds an empty stored block to what deflateBound allows for.
    const std::size_t bound = deflateBound(&stream_, static_cast<uLong>(length)) + 64;
    if (buffer_.size() < bound) buffer_.resize(bound);
    used_ = 0;
    SetOutput();

    uLong crc = crc32_z(0, nullptr, 0);
    data.ForEach(begin, end, [&](std::string_view part) {
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(part.data()), part.size());
      while (!part.empty()) {
        const std::size_t n = std::min(part.size(), kMaxFeed);
        Deflate(part.substr(0, n), Z_NO_FLUSH);
        part.remove_prefix(n);
      }
    });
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
  std::string dictionary_;
};

// The chunks, handed out to workers one at a time, and their results.
class ChunkJobs {
 public:
  ChunkJobs(const PieceSequence& data, std::size_t chunkSize, std::size_t count)
      : data_(data), chunkSize_(chunkSize), outputs_(count), crcs_(count) {}

  // Compresses chunks until none is left or a worker failed.
  void Work() noexcept {
    try {
      ChunkDeflater deflater;
      for (std::size_t i = next_++; i < outputs_.size() && !failed_; i = next_++) {
        const std::uint64_t begin = std::uint64_t{i} * chunkSize_;
        const std::uint64_t end = std::min<std::uint64_t>(begin + chunkSize_, data_.size());
        crcs_[i] = deflater.Compress(data_, begin, end, i + 1 == outputs_.size(), outputs_[i]);
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = std::current_exception();
      failed_ = true;
    }
  }

  void Stop() { failed_ = true; }

  // Joins the chunks in order; rethrows a worker's exception.
  DeflatedData Result() {
    if (error_) std::rethrow_exception(error_);
    DeflatedData result;
    std::size_t total = 0;
    for (const std::string& output : outputs_) total += output.size();
    result.bytes.reserve(total);
    uLong crc = crc32_z(0, nullptr, 0);
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
      result.bytes += outputs_[i];
      std::string().swap(outputs_[i]);
      const std::uint64_t begin = std::uint64_t{i} * chunkSize_;
      const std::uint64_t length = std::min<std::uint64_t>(chunkSize_, data_.size() - begin);
      crc = crc32_combine(crc, crcs_[i], static_cast<z_off_t>(length));
    }
    result.crc = static_cast<std::uint32_t>(crc);
    result.size = data_.size();
    return result;
  }

 private:
  const PieceSequence& data_;
  const std::size_t chunkSize_;
  std::vector<std::string> outputs_;
  std::vector<std::uint32_t> crcs_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::exception_ptr error_;
};

}  // namespace

DeflatedData ParallelDeflate(std::span<const std::string_view> pieces,
                             const ParallelDeflateOptions& options) {
  const PieceSequence data(pieces);
  try {
    const std::size_t chunkSize = std::max<std::size_t>(options.chunkSize, 1);
    const std::uint64_t chunks =
        std::max<std::uint64_t>((data.size() + chunkSize - 1) / chunkSize, 1);
    unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
    threads = static_cast<unsigned>(
        std::min<std::uint64_t>({std::max(threads, 1u), kMaxThreads, chunks}));

    ChunkJobs jobs(data, chunkSize, static_cast<std::size_t>(chunks));
    {
      // The calling thread works too; the helpers are joined on every path.
      std::vector<std::jthread> helpers;
      try {
        helpers.reserve(threads - 1);
        for (unsigned i = 1; i < threads; ++i) helpers.emplace_back([&jobs] { jobs.Work(); });
      } catch (const std::system_error&) {
        // Fewer threads than wished for: those that started do the work.
      } catch (...) {
        jobs.Stop();
        throw;
      }
      jobs.Work();
    }
    return jobs.Result();
  } catch (const std::bad_alloc&) {
    throw Error("Not enough memory to compress " + std::to_string(data.size()) + " bytes");
  }
}

}  // namespace waybook
