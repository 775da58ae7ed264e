#pragma once
// The rows of a large table formatted on two threads and handed on in order.

#include <cstddef>
#include <functional>
#include <string_view>

#include "database/datapacket/xml_row_text.h"

namespace waybook {

// Formats the rows from `begin` on in chunks of `rowsPerChunk` rows, on this
// thread and one more, and hands each chunk's text to `sink` on this thread,
// in order, `end` after the last row. A failure of either thread (of the
// sink too) stops the other and is thrown here once both are done. Gives
// back false, having handed on nothing, when no thread could be started.
bool WriteRowsOnTwoThreads(const XmlRows& rows, std::size_t begin, std::size_t rowsPerChunk,
                           std::string_view end, const std::function<void(std::string_view)>& sink);

}  // namespace waybook
