/*
 * Picks the reader by the leading bytes; input without the magic, even empty input, goes to the
 * XML reader.
 */
#include "database/datapacket_io.h"

#include "database/datapacket_binary.h"
#include "database/datapacket_xml.h"

namespace waybook {

Datapacket ReadDatapacket(std::string_view bytes) {
  if (bytes.starts_with(kBinaryDatapacketMagic)) return ReadBinaryDatapacket(bytes);
  return ReadXmlDatapacket(bytes);
}

}  // namespace waybook
