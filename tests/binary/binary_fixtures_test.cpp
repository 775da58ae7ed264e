// The binary reader on real packets written by the table engine, read from
// the shared fixtures folder when it is there.

#include <gtest/gtest.h>

#include <filesystem>

#include "database/datapacket/datapacket_binary.h"
#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"
#include "packet_compare.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

fs::path fixturesDir() { return fs::path(SHARED_FIXTURES_DIR) / "datapackets"; }

// A macro, not a function: GTEST_SKIP returns from the function it stands in, so it has to expand
// inside the test body. Otherwise the test would go on to iterate a folder that is missing, which
// throws.
#define SKIP_WITHOUT_FIXTURES()                                                    \
  if (!fs::is_directory(fixturesDir())) {                                          \
    GTEST_SKIP() << "no shared datapacket fixtures at " << fixturesDir().string(); \
  }

std::vector<fs::path> binaryFixtures() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fixturesDir())) {
    if (entry.path().extension() == ".cds") files.push_back(entry.path());
  }
  // directory_iterator gives no fixed order; sorting makes the order of the checks repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(BinaryFixtures, EveryPacketEqualsItsXmlTwinFieldByField) {
  SKIP_WITHOUT_FIXTURES();
  const auto files = binaryFixtures();
  // A fixtures folder that exists but holds no .cds file is a failure, not a skip.
  ASSERT_FALSE(files.empty());
  int twins = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    Datapacket binary;
    ASSERT_NO_THROW(binary = ReadBinaryDatapacket(ReadFileBytes(file)));
    EXPECT_FALSE(binary.fields.empty());
    fs::path xml = file;
    xml.replace_extension(".xml");
    // A packet without a twin is checked only for opening and having fields.
    if (!fs::exists(xml)) continue;
    ++twins;
    // The twins were saved by the engine, which puts SUBTYPE before WIDTH.
    CompareOptions options;
    options.compareAttributeOrder = false;
    // Known quirk: custoly's binary field "State/Prov" is "State_Prov" in
    // its twin; the attribute names agree.
    options.compareNames = file.filename() != "embt_custoly.cds";
    ExpectSamePacket(ReadXmlDatapacket(ReadFileBytes(xml)), binary, options);
  }
  // Without this count the test would pass even if no packet had been compared.
  EXPECT_GT(twins, 0) << "no XML twin found";
}

TEST(BinaryFixtures, ChangeLogsAndNotChangedFieldsResolve) {
  SKIP_WITHOUT_FIXTURES();
  // rows counts the stored versions of records and currentRows those without kRowNotCurrent. The
  // log can be longer than the row list: embt_Products.cds holds 206 rows, 8 of them current, and
  // 215 log entries.
  const struct {
    const char* file;
    std::size_t rows, currentRows, changes;
    std::optional<std::int64_t> autoInc;
  } cases[] = {
      {"embt_Products.cds", 206, 8, 215, 18},
      {"embt_iconData.cds", 25, 8, 25, std::nullopt},
      {"pascaldelph_Clientes.cds", 18, 7, 18, 8},
      {"jvdbgrid_country.cds", 19, 18, 19, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Datapacket p = ReadBinaryDatapacket(ReadFileBytes(fixturesDir() / c.file));
    EXPECT_EQ(p.rows.size(), c.rows);
    EXPECT_EQ(p.changeLog.size(), c.changes);
    EXPECT_EQ(p.autoIncValue, c.autoInc);
    // count_if returns a signed count, hence the cast of the unsigned expectation.
    EXPECT_EQ(std::count_if(p.rows.begin(), p.rows.end(),
                            [](const PacketRow& r) { return (r.status & kRowNotCurrent) == 0; }),
              long(c.currentRows));
  }

  // iconData: "ID" was never assigned; edited rows keep the BLOBs of the
  // versions before them, so every row has its icon and search terms.
  const Datapacket icons = ReadBinaryDatapacket(ReadFileBytes(fixturesDir() / "embt_iconData.cds"));
  // Asserted, not just expected, because the loop below addresses the columns by these positions.
  ASSERT_EQ(icons.fields[0].name, "ID");
  ASSERT_EQ(icons.fields[4].name, "Icon");
  EXPECT_EQ(icons.fields[4].subType, "Binary");
  for (std::size_t r = 0; r < icons.rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    EXPECT_TRUE(icons.rows[r].record.IsNull(0));
    EXPECT_FALSE(icons.rows[r].record.IsNull(3));
    // The BLOB must start with the PNG signature, which shows that a row with an inherited icon
    // holds the real bytes.
    EXPECT_TRUE(icons.rows[r].record.Raw(4).starts_with("\x89PNG"));
  }

  // Clientes: inserted rows whose text fields were never assigned.
  const Datapacket clients =
      ReadBinaryDatapacket(ReadFileBytes(fixturesDir() / "pascaldelph_Clientes.cds"));
  EXPECT_EQ(clients.rows[0].record.Raw(1), "asfdasdf");
  for (std::size_t f = 2; f < 6; ++f) EXPECT_TRUE(clients.rows[0].record.IsNull(f)) << f;
}

// Cuts each packet at every length from 0 to one byte short of the whole. An exception of another
// type than Error is not caught here and fails the test as well.
TEST(BinaryFixtures, EveryTruncatedPacketFailsWithTheEngineMessage) {
  SKIP_WITHOUT_FIXTURES();
  for (const char* name : {"embt_country.cds", "embt_reservat.cds", "embt_custoly.cds",
                           "jvdbgrid_country.cds", "pascaldelph_Clientes.cds"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFileBytes(fixturesDir() / name);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      try {
        ReadBinaryDatapacket(std::string_view(bytes).substr(0, n));
        ADD_FAILURE() << "a prefix of " << n << " bytes opened";
        // One report per packet is enough; the later prefixes would mostly repeat it.
        break;
      } catch (const Error& e) {
        const std::string message = e.what();
        if (!message.starts_with(std::string(kMismatchInDatapacket) + " (at byte ")) {
          ADD_FAILURE() << "prefix of " << n << " bytes: " << message;
          break;
        }
      }
    }
    // The uncut packet has to open, so the failures above come from the cut and not from the
    // packet.
    EXPECT_NO_THROW(ReadBinaryDatapacket(bytes));
  }
}

}  // namespace
}  // namespace waybook::test
