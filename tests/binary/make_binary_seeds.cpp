// Writes small binary datapackets made by the test writer into a folder:
// the seed corpus of the binary reader's fuzz target.
//   make_binary_seeds fuzz/binary/seeds

#include <cstdio>
#include <filesystem>

#include "database/datapacket/file_io.h"
#include "packet_builder.h"
#include "sample_packets.h"

int main(int argc, char** argv) {
  using namespace waybook::test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  waybook::Datapacket oneMark = SampleMarks();
  oneMark.rows.resize(1);
  const std::pair<const char*, BinPacket> seeds[] = {
      {"categories.cds", ToBinPacket(SampleCategories())},
      {"marks_one.cds", ToBinPacket(oneMark)},
      {"marks_changes.cds", SampleMarksWithChangesBinary()},
      {"every_type.cds", EveryTypeBinary()},
  };
  for (const auto& [name, packet] : seeds) {
    waybook::WriteFileAtomically(dir / name, packet.Bytes());
  }
  return 0;
}
