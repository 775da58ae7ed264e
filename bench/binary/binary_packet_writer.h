#pragma once
// Writes a datapacket in the table engine's binary form, for benchmarks:
// little-endian, a 24-byte header, field descriptors with WIDTH and SUBTYPE,
// the table properties, then every row with its status byte and two status
// bits per field. Covers the field types of the marks tables and the other
// integer types.

#include <string>

#include "database/datapacket/datapacket.h"

namespace waybook::bench {

// Throws std::runtime_error for a field type it has no binary form for, or
// a value too long for its length prefix.
std::string WriteBinaryDatapacket(const Datapacket& packet);

}  // namespace waybook::bench
