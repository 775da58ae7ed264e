#pragma once
// The binary form of a datapacket (read only).

#include <functional>
#include <string_view>

#include "database/datapacket/datapacket.h"

namespace waybook {

// The first four bytes of a binary datapacket.
inline constexpr std::string_view kBinaryDatapacketMagic = "\x96\x19\xE0\xBD";

// Reads a binary datapacket. Throws Error with the engine's message and,
// after it, where and why reading stopped.
Datapacket ReadBinaryDatapacket(std::string_view bytes);
// The same, telling `done(n)` now and then that the first n bytes are read
// and will not be looked at again.
Datapacket ReadBinaryDatapacket(std::string_view bytes,
                                const std::function<void(std::size_t)>& done);

}  // namespace waybook
