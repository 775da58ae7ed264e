#pragma once
// Deflating a large document on all cores into one raw deflate stream.

#include <cstddef>
#include <cstdint>
#include <span>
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
  // At most this many threads, the calling one included; 0 for one per core.
  unsigned threads = 0;
};

// Compresses the concatenation of `pieces` at level 9. Chunks end with a
// sync flush, the last with the end of the stream, so that their
// concatenation is one stream that any inflater reads. The result depends
// only on the data and the chunk size, not on how the data is split into
// pieces nor on the number of threads. Throws Error when zlib fails or
// memory runs out.
DeflatedData ParallelDeflate(std::span<const std::string_view> pieces,
                             const ParallelDeflateOptions& options = {});

}  // namespace waybook
