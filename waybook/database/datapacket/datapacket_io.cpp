#include "database/datapacket/datapacket_io.h"

#include "database/datapacket/datapacket_binary.h"
#include "database/datapacket/datapacket_xml.h"

namespace waybook {

Datapacket ReadDatapacket(std::string_view bytes) {
  if (bytes.starts_with(kBinaryDatapacketMagic)) return ReadBinaryDatapacket(bytes);
  return ReadXmlDatapacket(bytes);
}

Datapacket ReadDatapacket(FileWindow& file) {
  // The magic is shorter than the first step, so the first step tells.
  if (file.Text().starts_with(kBinaryDatapacketMagic)) {
    file.ReadAll();
    return ReadBinaryDatapacket(file.Text(), [&](std::size_t done) { file.DoneBefore(done); });
  }
  return ReadXmlDatapacket(file);
}

}  // namespace waybook
