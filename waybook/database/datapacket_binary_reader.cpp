/*
 * Rejects every binary datapacket by throwing an Error that begins with the engine's mismatch
 * message.
 */
#include "database/datapacket_binary.h"
#include "database/error.h"

namespace waybook {

Datapacket ReadBinaryDatapacket(std::string_view) {
  throw Error(std::string(kMismatchInDatapacket) + " (the binary form cannot be read yet)");
}

}  // namespace waybook
