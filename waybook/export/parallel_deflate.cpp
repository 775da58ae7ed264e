/*
 * Feeds the pieces in order through one DeflateStream and turns a failed allocation into an Error
 * that names the input size.
 */
#include "export/parallel_deflate.h"

#include <new>
#include <string>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"

namespace waybook {

DeflatedData ParallelDeflate(std::span<const std::string_view> pieces,
                             const ParallelDeflateOptions& options) {
  try {
    DeflateStream stream(options);
    for (const std::string_view piece : pieces) stream.Write(piece);
    return stream.Finish();
  } catch (const std::bad_alloc&) {
    // Summed only on this path, as just the message needs it; other exceptions pass through
    // unchanged.
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Not enough memory to compress %1 bytes"),
                        {std::to_string(size)}));
  }
}

}  // namespace waybook
