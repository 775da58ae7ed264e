// The KMZ reader over archives built here: which entry is the document, the
// icons that come along and where they go, and archives meant to do harm.

#include <gtest/gtest.h>

#include <cstring>

#include "database/datapacket/error.h"
#include "import/kmz_reader.h"
#include "import_fixture.h"

namespace waybook {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using test::Zip;

std::string Kml(const std::string& placemarks) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document>" + placemarks +
         "</Document></kml>";
}

std::string IconPoint(const std::string& name, const std::string& href) {
  return "<Placemark><name>" + name + "</name><Style><IconStyle><Icon><href>" + href +
         "</href></Icon></IconStyle></Style><Point><coordinates>1,2</coordinates></Point>"
         "</Placemark>";
}

std::string Message(const std::string& kmz, std::uint64_t limit = kMaxKmzUncompressed) {
  try {
    ReadKmz(kmz, "t.kmz", limit);
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

TEST(KmzReader, TheDocumentIsTheFirstKmlAtTheRootElseTheFirstAnywhere) {
  const std::string point = Kml(IconPoint("root", ""));
  const std::string nested = Kml(IconPoint("nested", ""));
  const std::vector<std::pair<Entries, std::string>> cases = {
      {{{"files/a.kml", nested}, {"doc.KML", point}, {"z.kml", nested}}, "root"},
      {{{"icons/x.png", "png"}, {"files/a.kml", nested}, {"b/b.kml", point}}, "nested"},
      {{{"../up.kml", nested}, {"/abs.kml", nested}, {"C:\\x.kml", nested}, {"d/doc.kml", point}},
       "root"},
  };
  for (const auto& [entries, name] : cases) {
    SCOPED_TRACE(name);
    const TImportResult result = ReadKmz(Zip(entries), "t.kmz");
    ASSERT_EQ(result.Marks.size(), 1u);
    EXPECT_EQ(result.Marks[0].Name, name);
  }
}

TEST(KmzReader, IconsOfTheArchiveComeAlongUnderTheirPlainName) {
  const std::string kml =
      Kml(IconPoint("a", "files/camp.png") + IconPoint("b", "./files/../files/camp.png") +
          IconPoint("c", "other/camp.png") + IconPoint("d", "http://x.org/web.png") +
          IconPoint("e", "../outside.png") + IconPoint("f", "missing.png") +
          IconPoint("g", "files/my%20icon.png") +
          IconPoint("h", "files/a-very-long-icon-name.png") + IconPoint("i", "files/Icons.ini"));
  const TImportResult result = ReadKmz(Zip({{"doc.kml", kml},
                                            {"files/camp.png", "camp 1"},
                                            {"other/camp.png", "camp 2"},
                                            {"files/my icon.png", "spaced"},
                                            {"files/a-very-long-icon-name.png", "long"},
                                            {"files/Icons.ini", "[16x16]"},
                                            {"../outside.png", "evil"}}),
                                       "t.kmz");
  std::string icons;
  for (const TImportIcon& icon : result.Icons) icons += icon.Name + "=" + icon.Bytes + ";";
  EXPECT_EQ(icons,
            "camp.png=camp 1;camp_2.png=camp 2;my icon.png=spaced;a-very-long-ic_1.png=long;");
  std::string names;
  for (const TImportedMark& mark : result.Marks) names += mark.PicName + ";";
  EXPECT_EQ(names,
            "camp.png;camp.png;camp_2.png;web.png;;missing.png;my icon.png;a-very-long-ic_1.png;;");
  EXPECT_TRUE(test::HasWarning(result.Warnings, {"t.kmz", "../outside.png", "unsafe name"}));
  EXPECT_TRUE(
      test::HasWarning(result.Warnings, {"t.kmz", "../outside.png", "outside the archive"}));
}

// The central directory and the local header of the first entry claim
// `size` uncompressed bytes.
std::string WithDeclaredSize(std::string zip, std::uint32_t size) {
  for (const auto& [signature, offset] :
       {std::pair{std::string("PK\x03\x04", 4), 22}, std::pair{std::string("PK\x01\x02", 4), 24}}) {
    const std::size_t at = zip.find(signature);
    if (at == std::string::npos) throw std::runtime_error("no ZIP header");
    std::memcpy(zip.data() + at + offset, &size, 4);
  }
  return zip;
}

TEST(KmzReader, HarmfulOrUselessArchivesGiveClearErrors) {
  const std::string kml = Kml(IconPoint("p", "big.png"));
  struct Case {
    const char* what;
    std::string kmz;
    std::uint64_t limit;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"not an archive", "PK no zip", kMaxKmzUncompressed, "t.kmz: not a KMZ archive"},
      {"truncated", Zip({{"doc.kml", kml}}).substr(0, 60), kMaxKmzUncompressed,
       "t.kmz: not a KMZ archive"},
      {"no KML", Zip({{"a.txt", "x"}, {"../b.kml", kml}}), kMaxKmzUncompressed,
       "t.kmz: the archive holds no KML document"},
      {"a document declared as 2 GB", WithDeclaredSize(Zip({{"doc.kml", kml}}), 0x80000000u),
       kMaxKmzUncompressed,
       "t.kmz: the entry \"doc.kml\" would take the archive over the limit of 1 GB"},
      {"an icon that inflates beyond the limit",
       Zip({{"doc.kml", kml}, {"big.png", std::string(3 << 20, '\0')}}), 2 << 20,
       "t.kmz: the entry \"big.png\" would take the archive over the limit of 2 MB"},
      {"a document that is no KML", Zip({{"doc.kml", "<gpx/>"}}), kMaxKmzUncompressed,
       "t.kmz: not a KML document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Message(c.kmz, c.limit).starts_with(c.message)) << Message(c.kmz, c.limit);
  }
}

TEST(KmzReader, EntryNamesThatLeaveTheRootAreUnsafe) {
  for (const char* name : {"../a.png", "a/../../b.png", "a\\..\\..\\b", "/etc/passwd", "\\x",
                           "C:\\x.png", "c:x", ""}) {
    EXPECT_FALSE(IsSafeEntryName(name)) << name;
  }
  for (const char* name : {"a.png", "files/a.png", "a..b.png", "..a/b", "files/./a.png"}) {
    EXPECT_TRUE(IsSafeEntryName(name)) << name;
  }
}

}  // namespace
}  // namespace waybook
