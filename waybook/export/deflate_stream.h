#pragma once
// Deflating a document on all cores while it is being written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace waybook {

// A raw deflate stream (no zlib or gzip header) and what a ZIP entry needs
// to describe it.
struct DeflatedData {
  std::string bytes;
  std::uint32_t crc = 0;   // CRC-32 of the uncompressed data
  std::uint64_t size = 0;  // uncompressed size
};

struct ParallelDeflateOptions {
  // The data is cut into chunks of this size, compressed independently;
  // each chunk but the first is primed with the 32 KiB before it, so the
  // result is within a fraction of a percent of one stream's size.
  std::size_t chunkSize = std::size_t{1} << 20;
  // Threads that compress; 0 for one per core. With 1 the calling thread
  // compresses every chunk itself when it is complete; else it compresses
  // only the chunks still waiting when it finishes.
  unsigned threads = 0;
};

// Compresses data given in any number of pieces at level 9. Each chunk is
// compressed by a worker as soon as it is complete, while the caller goes on
// writing; chunks end with a sync flush, the last with the end of the
// stream, so that their concatenation is one stream that any inflater reads.
// The result depends only on the data and the chunk size, not on how the
// data is split into writes nor on the number of threads.
//
// At most two chunks a thread wait or are in work: Write blocks while that
// many are, so memory stays bounded whatever the size of the data. Only the
// compressed chunks are kept until Finish.
class DeflateStream {
 public:
  explicit DeflateStream(const ParallelDeflateOptions& options = {});
  // Stops the workers, dropping chunks not yet begun, and waits for them.
  ~DeflateStream();
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  // Appends bytes to the data; they are copied. Throws Error when a chunk
  // could not be compressed (zlib failed or memory ran out); the stream is
  // then of no further use.
  void Write(std::string_view bytes);
  // Compresses what is left, waits for every chunk and returns the stream.
  // Throws as Write does; once it returned, the stream takes no more calls.
  DeflatedData Finish();

 private:
  class Workers;

  // Hands the chunk being filled to the workers.
  void HandOver(bool last);
  // Throws the stream's first failure, running out of memory as Error.
  [[noreturn]] void Rethrow() const;

  std::size_t chunkSize_;
  std::string chunk_;    // the chunk being filled
  std::string history_;  // the last 32 KiB before it
  std::uint64_t size_ = 0;
  bool finished_ = false;
  std::unique_ptr<Workers> workers_;
};

}  // namespace waybook
