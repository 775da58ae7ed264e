// Marks whose points are no real coordinates (infinite, beyond a double,
// outside -180..180 or -90..90) are left out of every export with a warning
// naming each; the other marks are written exactly as without them.

#include <gtest/gtest.h>

#include "export/marks_exporter.h"
#include "export_fixture.h"

namespace waybook {
namespace {

struct Format {
  const char* file;
  void (MarksExporter::*run)(TExportScope, std::string);
};

constexpr Format kFormats[] = {
    {"a.kml", &MarksExporter::ExportKml},
    {"a.wpt", &MarksExporter::ExportWpt},
    {"a.mp", &MarksExporter::ExportMp},
    {"a.gpx", &MarksExporter::ExportGpx},
};

TEST(UnrealPointsTest, MarksWithoutRealCoordinatesAreLeftOutWithAWarning) {
  test::TempDir root;
  const std::vector<test::FixtureCategory> cats = {{1, "Mixed", true}};
  test::WriteProject(root.Path() / "all", cats, test::UnrealPointMarks());
  test::WriteProject(root.Path() / "good", cats, test::GoodMarks());
  test::OpenProject all(root.Path() / "all", root.Path());
  test::OpenProject good(root.Path() / "good", root.Path());
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.file);
    const auto allFile = root.Path() / "all" / format.file;
    const auto goodFile = root.Path() / "good" / format.file;
    (all.exporter.*format.run)(TExportScope::esVisible, allFile.string());
    (good.exporter.*format.run)(TExportScope::esVisible, goodFile.string());
    // "Exported" counts only what was written.
    EXPECT_EQ(test::ReadFile(allFile), test::ReadFile(goodFile));
    EXPECT_EQ(all.exporter.ExportCount(), 2);
    EXPECT_EQ(all.exporter.ShowExportCount(),
              "Exported 2 objects; 5 marks left out (points that are not valid coordinates)");
    EXPECT_EQ(good.exporter.ShowExportCount(), "Exported 2 objects");
    EXPECT_TRUE(good.exporter.Warnings().empty());
    ASSERT_EQ(all.exporter.Warnings().size(), test::kUnrealMarkNames.size());
    for (std::size_t i = 0; i < test::kUnrealMarkNames.size(); ++i) {
      const std::string& warning = all.exporter.Warnings()[i];
      EXPECT_TRUE(warning.starts_with("The mark \"" + test::kUnrealMarkNames[i] + "\" is left out"))
          << warning;
    }
    // Nothing of the bad values reaches the file.
    const std::string text = test::ReadFile(allFile);
    for (const char* bad : {"inf", "nan", "180.000001", "-90.5", "e+"}) {
      EXPECT_EQ(text.find(bad), std::string::npos) << bad;
    }
  }
  // The KMZ's document is the KML's: the same marks are left out.
  all.exporter.ExportKmz(TExportScope::esVisible, (root.Path() / "a.kmz").string());
  EXPECT_EQ(all.exporter.ExportCount(), 2);
  EXPECT_EQ(all.exporter.Warnings().size(), test::kUnrealMarkNames.size());
}

}  // namespace
}  // namespace waybook
