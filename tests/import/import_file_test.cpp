// Reading one file for an import: the icons its marks name are kept only
// when they came with the file or the icon folder holds them.

#include <gtest/gtest.h>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "import/import_file.h"
#include "import_fixture.h"
#include "temp_dir.h"

namespace waybook {
namespace {

// KML coordinates are longitude, then latitude, so "1,2" is the same point as lat 2, lon 1 in
// Waypoint(). Each mark expected below therefore ends in "1 2".
std::string StyledPoint(const std::string& name, const std::string& href) {
  return "<Placemark><name>" + name + "</name><Style><IconStyle><Icon><href>" + href +
         "</href></Icon></IconStyle></Style><Point><coordinates>1,2</coordinates></Point>"
         "</Placemark>";
}

std::string Kml(const std::string& placemarks) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document>" + placemarks +
         "</Document></kml>";
}

// Unlike an href, which ends in a file name, sym holds a bare name: "camp" is looked up as
// "camp.png".
std::string Waypoint(const std::string& name, const std::string& sym) {
  return "<wpt lat=\"2\" lon=\"1\"><name>" + name + "</name><sym>" + sym + "</sym></wpt>";
}

TEST(ImportFile, IconsAreKeptWhenTheFolderHoldsThemOrTheyCameWithTheFile) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.Path() / "MarksIcons";
  // The contents are not images, as only the file names matter for this check.
  test::WriteFile(folder / "Camp.png", "camp");
  test::WriteFile(folder / "Жук.png", "bug");
  // Built after both files are written, so that they are there whenever the folder is read.
  const IconFolderNames icons(folder);
  struct Case {
    const char* file;
    std::string bytes;
    std::string marks;                               // Describe() of the result
    std::vector<std::vector<std::string>> warnings;  // pieces of each expected warning
  };
  // Names match without regard to case, in Cyrillic too, and the mark keeps its own spelling:
  // "camp.png" stays so although the folder has "Camp.png". A name used by two marks is warned
  // about once. "a-very-long-symbol.png" has 22 characters, over the limit of 20, and gets a
  // different warning. In the KMZ, "own.png" is kept although the folder lacks it, because the
  // archive brings it.
  const std::vector<Case> cases = {
      {"a.kml",
       Kml(StyledPoint("a", "http://x.org/camp.png") + StyledPoint("b", "pins/missing.png") +
           StyledPoint("c", "http://x.org/other/missing.png") + StyledPoint("d", "ЖУК.png")),
       "a |  | camp.png | 1 2\nb |  |  | 1 2\nc |  |  | 1 2\nd |  | ЖУК.png | 1 2\n",
       {{"a.kml: the icon \"missing.png\" is not in the icon folder; marks get no icon for it"}}},
      {"b.gpx",
       "<gpx>" + Waypoint("a", "camp") + Waypoint("b", "Flag, Blue") + Waypoint("c", "Flag, Blue") +
           Waypoint("d", "a-very-long-symbol") + "</gpx>",
       "a |  | camp.png | 1 2\nb |  |  | 1 2\nc |  |  | 1 2\nd |  |  | 1 2\n",
       {{"b.gpx: the icon \"Flag, Blue.png\" is not in the icon folder"},
        {"b.gpx: the icon name \"a-very-long-symbol.png\" is longer than 20 characters"}}},
      {"c.kmz",
       test::Zip({{"doc.kml",
                   Kml(StyledPoint("a", "files/own.png") +
                       StyledPoint("b", "http://x.org/gone.png") + StyledPoint("c", "camp.png"))},
                  {"files/own.png", test::PngBytes(1, 1, 0xFF000000)}}),
       "a |  | own.png | 1 2\nb |  |  | 1 2\nc |  | camp.png | 1 2\n",
       {{"c.kmz: the icon \"gone.png\" is not in the icon folder"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::WriteFile(dir.Path() / c.file, c.bytes);
    const TImportResult result = ReadImportFile(dir.Path() / c.file, icons);
    EXPECT_EQ(test::Describe(result.Marks), c.marks);
    // The exact count is what proves that a repeated missing icon gives one warning, since the
    // search below would also pass with two.
    EXPECT_EQ(result.Warnings.size(), c.warnings.size()) << testing::PrintToString(result.Warnings);
    for (const auto& pieces : c.warnings) {
      EXPECT_TRUE(test::HasWarning(result.Warnings, pieces))
          << pieces.back() << "\n"
          << testing::PrintToString(result.Warnings);
    }
  }
}

TEST(ImportFile, OnlyTheFourKindsAreRead) {
  test::TempDir dir;
  // The content has a KML root but the name ends in .txt, so the test shows that the name decides
  // the kind.
  test::WriteFile(dir.Path() / "notes.txt", "<kml/>");
  try {
    ReadImportFile(dir.Path() / "notes.txt", IconFolderNames());
    // The message is checked as well as the type, hence try and catch. Without this line a call
    // that throws nothing would pass.
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("notes.txt: files of this kind")) << e.what();
  }
}

}  // namespace
}  // namespace waybook
