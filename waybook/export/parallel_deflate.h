#pragma once
// Deflating a large document in memory on all cores into one raw deflate
// stream.

#include <span>
#include <string_view>

#include "export/deflate_stream.h"

namespace waybook {

// Compresses the concatenation of `pieces` as a DeflateStream written with
// them does: the same bytes whatever the pieces and the number of threads.
// Throws Error when zlib fails or memory runs out.
DeflatedData ParallelDeflate(std::span<const std::string_view> pieces,
                             const ParallelDeflateOptions& options = {});

}  // namespace waybook
