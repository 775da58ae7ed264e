// The KMZ reader over archives built here: which entry is the document, the
// icons that come along and where they go, and archives meant to do harm.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <cstring>

#include "database/datapacket/error.h"
#include "import/kmz_reader.h"
#include "import/xml_budget.h"
#include "import_fixture.h"

namespace waybook {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using test::Zip;

// Archives are put together in memory with Zip(), read by ReadKmz under the name "t.kmz", and
// judged by three things: the icon name each mark ends up with, the icons handed over beside the
// marks, and the warnings. Kml() and IconPoint() write the documents inside them. Trouble with one
// icon must cost only that icon, so those tests look for warnings and for the marks that remain,
// while an archive refused as a whole throws, which Message() turns into text to compare.
std::string Kml(const std::string& placemarks) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document>" + placemarks +
         "</Document></kml>";
}

// The position is the same for all, as marks are told apart by name and icon. The href goes in as
// it is, so percent escapes reach the reader undecoded, and characters special to XML must not be
// used. An empty href serves where icons do not matter.
std::string IconPoint(const std::string& name, const std::string& href) {
  return "<Placemark><name>" + name + "</name><Style><IconStyle><Icon><href>" + href +
         "</href></Icon></IconStyle></Style><Point><coordinates>1,2</coordinates></Point>"
         "</Placemark>";
}

// Returns the text of the Error, or "no error" when the archive is read, so that a missing
// exception shows as a plain mismatch. The limit can be lowered to reach it with a small archive.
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
  // In the first row "doc.KML" wins over the earlier "files/a.kml" because it lies at the root,
  // and over "z.kml" because it comes first; the case of the extension does not matter. In the
  // last row the three leading names point outside the archive and are passed over, which leaves
  // "d/doc.kml".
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
  // Marks a and b reach the same entry once the path is resolved, so they share one icon; c has
  // the same plain name but is another entry, and becomes "camp_2.png". The hrefs of d and f match
  // no entry, and their marks keep the bare name without an icon coming along.
  const std::string kml =
      Kml(IconPoint("a", "files/camp.png") + IconPoint("b", "./files/../files/camp.png") +
          IconPoint("c", "other/camp.png") + IconPoint("d", "http://x.org/web.png") +
          IconPoint("e", "../outside.png") + IconPoint("f", "missing.png") +
          IconPoint("g", "files/my%20icon.png") +
          IconPoint("h", "files/a-very-long-icon-name.png") + IconPoint("i", "files/Icons.ini"));
  // The pictures differ in size or colour, so their bytes tell which entry an icon came from.
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"camp 1", test::PngBytes(1, 1, 0xFF000001)},
      {"camp 2", test::PngBytes(1, 1, 0xFF000002)},
      {"spaced", test::PngBytes(2, 1, 0xFF000003)},
      {"long", test::PngBytes(1, 2, 0xFF000004)},
      {"evil", test::PngBytes(3, 1, 0xFF000005)}};
  const TImportResult result = ReadKmz(Zip({{"doc.kml", kml},
                                            {"files/camp.png", pictures[0].second},
                                            {"other/camp.png", pictures[1].second},
                                            {"files/my icon.png", pictures[2].second},
                                            {"files/a-very-long-icon-name.png", pictures[3].second},
                                            {"files/Icons.ini", "[16x16]"},
                                            {"../outside.png", pictures[4].second}}),
                                       "t.kmz");
  std::string icons;
  for (const TImportIcon& icon : result.Icons) {
    std::string label = "?";
    for (const auto& [name, bytes] : pictures) {
      if (bytes == icon.Bytes) label = name;  // as it came: small icons are not rewritten
    }
    icons += icon.Name + "=" + label + ";";
  }
  // The long name is cut to fit 20 characters with its number and extension: "a-very-long-ic"
  // (14), "_1" (2) and ".png" (4).
  EXPECT_EQ(icons,
            "camp.png=camp 1;camp_2.png=camp 2;my icon.png=spaced;a-very-long-ic_1.png=long;");
  std::string names;
  for (const TImportedMark& mark : result.Marks) names += mark.PicName + ";";
  EXPECT_EQ(names,
            "camp.png;camp.png;camp_2.png;web.png;;missing.png;my icon.png;a-very-long-ic_1.png;;");
  // The same path is reported twice for different reasons: here as the name of an entry, below as
  // the href of mark e.
  EXPECT_TRUE(test::HasWarning(result.Warnings, {"t.kmz", "../outside.png", "unsafe name"}));
  EXPECT_TRUE(
      test::HasWarning(result.Warnings, {"t.kmz", "../outside.png", "outside the archive"}));
}

// Icons are decoded before they are taken: what does not decode stays out
// with a warning naming it and its marks get no icon; a large picture comes
// scaled down to 256 pixels, its aspect kept.
TEST(KmzReader, IconsThatAreNoPicturesStayOutAndLargeOnesAreScaled) {
  // Mark p has the icon under test, and q a good one that must come through in each row.
  const std::string kml = Kml(IconPoint("p", "icon.png") + IconPoint("q", "ok.png"));
  const std::string ok = test::PngBytes(4, 4, 0xFF00FF00);
  std::string truncated = test::PngBytes(64, 64, 0xFF123456);
  // A PNG's signature and header chunk fill the first 33 bytes, so the size can still be read and
  // only decoding the picture fails.
  truncated.resize(60);
  const struct {
    const char* what;
    std::string kmz;
    std::string warning;  // "" for an icon that is taken
    QSize size;           // of the icon taken
  } cases[] = {
      {"text named like a PNG",
       Zip({{"doc.kml", kml}, {"icon.png", "id_rsa"}, {"ok.png", ok}}),
       "not a PNG image",
       {}},
      {"a PNG cut short",
       Zip({{"doc.kml", kml}, {"icon.png", truncated}, {"ok.png", ok}}),
       "cannot be loaded",
       {}},
      {"30000 x 30000 pixels",
       Zip({{"doc.kml", kml}, {"icon.png", test::PngHeader(30000, 30000)}, {"ok.png", ok}}),
       "30000 x 30000 pixels",
       {}},
      {"a symbolic link",
       Zip({{"doc.kml", Kml(IconPoint("p", "link.png") + IconPoint("q", "ok.png"))},
            {"link.png", "/etc/passwd"},
            {"ok.png", ok}},
           "link.png"),
       "symbolic link",
       {}},
      {"600 x 300 pixels",
       Zip({{"doc.kml", kml}, {"icon.png", test::PngBytes(600, 300, 0xFF0000FF)}, {"ok.png", ok}}),
       "", QSize(256, 128)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TImportResult result = ReadKmz(c.kmz, "t.kmz");
    ASSERT_EQ(result.Marks.size(), 2u);
    EXPECT_EQ(result.Marks[1].PicName, "ok.png");
    if (!c.warning.empty()) {
      EXPECT_EQ(result.Marks[0].PicName, "");
      ASSERT_EQ(result.Icons.size(), 1u);
      EXPECT_TRUE(test::HasWarning(result.Warnings, {"t.kmz", ".png", c.warning}))
          << testing::PrintToString(result.Warnings);
      // The checks below apply only to an icon that was taken.
      continue;
    }
    ASSERT_EQ(result.Icons.size(), 2u);
    EXPECT_EQ(result.Marks[0].PicName, "icon.png");
    QImage image;
    ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(result.Icons[0].Bytes), "PNG"));
    // The longer side goes from 600 to 256, and by the same factor 300 becomes 128.
    EXPECT_EQ(image.size(), c.size);
    EXPECT_EQ(image.pixel(10, 10), 0xFF0000FFu);
  }
}

// An href says what it means once decoded: "%2e%2e/" climbs as "../" does,
// and is refused as that.
TEST(KmzReader, PercentEncodedHrefsAreCheckedAsDecoded) {
  const std::string png = test::PngBytes(1, 1, 0xFF000000);
  // The archive does hold "x.png" at its root, so the first two are refused for climbing, not
  // because nothing is found. "a/../../x.png" goes one level down and two up; "files/./x.png"
  // stays inside.
  const std::string kml =
      Kml(IconPoint("up", "%2e%2e/x.png") + IconPoint("up2", "a/%2E%2E%2f..%2Fx.png") +
          IconPoint("in", "files/%2e/x.png"));
  const TImportResult result =
      ReadKmz(Zip({{"doc.kml", kml}, {"x.png", png}, {"files/x.png", png}}), "t.kmz");
  ASSERT_EQ(result.Marks.size(), 3u);
  EXPECT_EQ(result.Marks[0].PicName, "");
  EXPECT_EQ(result.Marks[1].PicName, "");
  EXPECT_EQ(result.Marks[2].PicName, "x.png");
  EXPECT_TRUE(test::HasWarning(result.Warnings, {"t.kmz", "../x.png", "outside the archive"}));
  EXPECT_TRUE(test::HasWarning(result.Warnings, {"t.kmz", "a/../../x.png", "outside the archive"}));
}

// A document of empty elements costs far more in memory than in bytes: it
// is counted before it is parsed and refused past the limit, quickly.
TEST(KmzReader, ADocumentOfTooManyElementsIsRefusedBeforeItIsParsed) {
  // If an element is counted as at least 64 bytes, this many pass the limit by about 1000
  // elements.
  const std::size_t count = kMaxXmlTreeBytes / 64 + 1000;
  std::string kml = "<kml><Document>";
  // Four bytes for each "<a/>" and 64 for the tags around them, which take 32, so the string does
  // not grow while it is filled.
  kml.reserve(count * 4 + 64);
  for (std::size_t i = 0; i < count; ++i) kml += "<a/>";
  kml += "</Document></kml>";
  const std::string zip = Zip({{"doc.kml", kml}});
  kml = {};
  EXPECT_LT(zip.size(), kml.capacity() / 100 + 200000);
  const std::string message = Message(zip);
  EXPECT_TRUE(message.starts_with("t.kmz: the document holds ")) << message;
  EXPECT_NE(message.find("nothing is imported"), std::string::npos) << message;
}

// The central directory and the local header of the first entry claim
// `size` uncompressed bytes.
std::string WithDeclaredSize(std::string zip, std::uint32_t size) {
  // The uncompressed size stands 22 bytes into a local header and 24 into a central directory
  // entry. Both are changed so that they agree, and the data itself stays as it was.
  for (const auto& [signature, offset] :
       {std::pair{std::string("PK\x03\x04", 4), 22}, std::pair{std::string("PK\x01\x02", 4), 24}}) {
    const std::size_t at = zip.find(signature);
    if (at == std::string::npos) throw std::runtime_error("no ZIP header");
    std::memcpy(zip.data() + at + offset, &size, 4);
  }
  return zip;
}

TEST(KmzReader, HarmfulOrUselessArchivesGiveClearErrors) {
  // The mark refers to "big.png", so that the reader has a reason to unpack that entry.
  const std::string kml = Kml(IconPoint("p", "big.png"));
  struct Case {
    const char* what;
    std::string kmz;
    std::uint64_t limit;
    std::string message;
  };
  // The declared 0x80000000 bytes are 2 GB against the default limit of 1 GB, although the entry
  // is tiny. The icon row really inflates: 3 MB of zeros against a limit lowered to 2 MB. Cutting
  // an archive to 60 bytes takes away the central directory, which stands at its end.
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
    // Only the start of the message is compared, as more detail may follow.
    EXPECT_TRUE(Message(c.kmz, c.limit).starts_with(c.message)) << Message(c.kmz, c.limit);
  }
}

TEST(KmzReader, EntryNamesThatLeaveTheRootAreUnsafe) {
  // A backslash separates folders just as a slash does, and a drive letter is refused even without
  // one, as in "c:x". "a/../../b.png" fails because it climbs one level more than it went down.
  for (const char* name : {"../a.png", "a/../../b.png", "a\\..\\..\\b", "/etc/passwd", "\\x",
                           "C:\\x.png", "c:x", ""}) {
    EXPECT_FALSE(IsSafeEntryName(name)) << name;
  }
  // Two dots count as a step up only when they are a whole path part, so "a..b.png" and "..a/b"
  // pass.
  for (const char* name : {"a.png", "files/a.png", "a..b.png", "..a/b", "files/./a.png"}) {
    EXPECT_TRUE(IsSafeEntryName(name)) << name;
  }
}

}  // namespace
}  // namespace waybook
