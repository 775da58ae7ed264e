#pragma once
// The binary form of a datapacket (read only).

#include <string_view>

#include "database/datapacket.h"

namespace waybook {

// The first four bytes of a binary datapacket.
inline constexpr std::string_view kBinaryDatapacketMagic = "\x96\x19\xE0\xBD";

// Reads a binary datapacket. Throws Error with the engine's message and,
// after it, where and why reading stopped.
Datapacket ReadBinaryDatapacket(std::string_view bytes);

}  // namespace waybook
