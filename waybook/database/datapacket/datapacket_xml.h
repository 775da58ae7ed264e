#pragma once
// The XML form of a datapacket.

#include <functional>
#include <string>
#include <string_view>

#include "database/datapacket/datapacket.h"
#include "database/datapacket/file_io.h"

namespace waybook {

// Reads an XML datapacket. A packet that begins with the UTF-8 byte-order
// mark, or declares "UTF-8" and is valid UTF-8, is converted to Windows-1251;
// any other packet is taken as 8-bit text. Throws Error with the engine's
// message and, after it, where and why reading stopped.
Datapacket ReadXmlDatapacket(std::string_view bytes);
// The same, telling `done(n)` now and then that the first n bytes are read
// and will not be looked at again.
Datapacket ReadXmlDatapacket(std::string_view bytes, const std::function<void(std::size_t)>& done);
// The same from a file read in steps, as the reading goes on; the parts
// already read are handed on to the parts to come. The rows of a file of
// `parallelFrom` bytes or more are read on two threads, each from its half.
inline constexpr std::size_t kParallelReadFrom = std::size_t(16) << 20;
Datapacket ReadXmlDatapacket(FileWindow& file, std::size_t parallelFrom = kParallelReadFrom);

enum class XmlWriteMode {
  WithChanges,  // every row version, "RowState" and "CHANGE_LOG": the data as text
  Merged,       // the table as it stands once the change log is merged: a saved file
};

// Appends the packet in the XML form: one line, no byte-order mark.
void AppendXmlDatapacket(std::string& out, const Datapacket& packet, XmlWriteMode mode);

// The same text handed to `sink` in pieces of about `pieceBytes`, for
// writing a large table without holding all of its text. The rows of a text
// of `parallelFrom` bytes or more are formatted on two threads; `sink` is
// called on this thread alone, a piece at a time, in order. What the sink
// throws is thrown here, once the other thread has stopped.
inline constexpr std::size_t kParallelWriteFrom = std::size_t(4) << 20;
inline constexpr std::size_t kXmlPieceBytes = std::size_t(1) << 20;
void WriteXmlDatapacket(const Datapacket& packet, XmlWriteMode mode,
                        const std::function<void(std::string_view)>& sink,
                        std::size_t parallelFrom = kParallelWriteFrom,
                        std::size_t pieceBytes = kXmlPieceBytes);

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" standalone=\"yes\"?>";

}  // namespace waybook
