// Files written by other programs from one small GPX document: gpsbabel's
// GPX, KML and OziExplorer output and GDAL's KML and GPX import with the
// same objects, names and coordinates (to 1e-7 degrees) as the document
// itself. A program that is not installed makes its test skip.

#include <gtest/gtest.h>

#include "database/datapacket/cp1251.h"
#include "import/import_file.h"
#include "import_fixture.h"
#include "temp_dir.h"

namespace waybook {
namespace {

// The fixture writes kSource into a temporary folder and reads it back through ReadImportFile, and
// the marks found, source_, are the yardstick for most tests here. A tool test converts the
// document with run(), reads the output the same way and hands it to expectSame. Where a format
// drops, reorders or renames objects, source() picks the expected marks by position. REQUIRE_TOOL
// has to stand in the test body itself, because GTEST_SKIP returns only from the function it is
// written in, and its argument must be a string literal, since it is joined to the message.
#define REQUIRE_TOOL(tool) \
  if (!test::Installed(tool)) GTEST_SKIP() << tool " is not installed"

// Read back, this gives six marks, whose positions source() uses: 0 to 2 the waypoints, 3 the
// route, 4 and 5 the two track segments.
constexpr const char* kSource =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"waybook tests\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"50.250001\" lon=\"30.500002\"><name>Camp</name><desc>by the river</desc></wpt>\n"
    "<wpt lat=\"-33.856784\" lon=\"151.213108\"><name>Опера</name></wpt>\n"
    "<wpt lat=\"0.000001\" lon=\"-0.000001\"><name>Null Island</name></wpt>\n"
    "<rte><name>Route</name><rtept lat=\"1.000001\" lon=\"2.000002\"/><rtept lat=\"1.5\" "
    "lon=\"2.5\"/><rtept lat=\"1.7\" lon=\"2.9\"/></rte>\n"
    "<trk><name>Track</name><trkseg><trkpt lat=\"10.123456\" lon=\"20.654321\"/><trkpt "
    "lat=\"10.2\" lon=\"20.3\"/></trkseg><trkseg><trkpt lat=\"11\" lon=\"21\"/><trkpt "
    "lat=\"11.1\" lon=\"21.1\"/><trkpt lat=\"11.2\" lon=\"21.3\"/></trkseg></trk>\n"
    "</gpx>\n";

class ImportInteropTest : public testing::Test {
 protected:
  // The file must be written before it is read, and dir_ already exists here because members are
  // built before the constructor body runs.
  ImportInteropTest() {
    test::WriteFile(path("source.gpx"), kSource);
    source_ = read("source.gpx").Marks;
  }
  std::string path(const std::string& name) const { return (dir_.Path() / name).string(); }
  // The empty IconFolderNames means that no icon is known, so an icon named in a file ends in a
  // warning.
  TImportResult read(const std::string& name) const {
    return ReadImportFile(dir_.Path() / name, IconFolderNames());
  }
  // The source's marks renamed, in the order given by their positions.
  std::vector<TImportedMark> source(const std::vector<std::pair<std::size_t, std::string>>& picks) {
    // Only the name is replaced; points and description are copied, so {4, "Path (1)"} expects the
    // points of the first track segment. Names are given in UTF-8 and converted, as marks hold
    // Windows-1251, and at() throws on a position that does not exist.
    std::vector<TImportedMark> marks;
    for (const auto& [index, name] : picks) {
      marks.push_back(source_.at(index));
      marks.back().Name = Utf8ToCp1251(name);
    }
    return marks;
  }

  // `iconWarnings`: the writer's own icons, which no icon folder here holds,
  // give one warning each and no mark keeps one.
  void expectSame(const TImportResult& read, const std::vector<TImportedMark>& expected,
                  bool iconWarnings = false) {
    if (iconWarnings) {
      for (const std::string& warning : read.Warnings) {
        EXPECT_NE(warning.find("is not in the icon folder; marks get no icon"), std::string::npos)
            << warning;
      }
      EXPECT_FALSE(read.Warnings.empty());
      for (const TImportedMark& mark : read.Marks) EXPECT_EQ(mark.PicName, "");
    } else {
      EXPECT_EQ(read.Warnings, std::vector<std::string>());
    }
    // The loop below indexes both lists by the same i, so a different count has to end the
    // comparison here. Order matters too: mark i is compared with expectation i, by name and
    // points.
    ASSERT_EQ(read.Marks.size(), expected.size()) << test::Describe(read.Marks);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(Cp1251ToUtf8(expected[i].Name));
      EXPECT_EQ(read.Marks[i].Name, expected[i].Name);
      ASSERT_EQ(read.Marks[i].Points.size(), expected[i].Points.size());
      for (std::size_t p = 0; p < expected[i].Points.size(); ++p) {
        // The source has at most six decimals, so this tolerance is a tenth of its last digit: a
        // coordinate off by 0.000001 fails, while floating-point noise passes.
        EXPECT_NEAR(read.Marks[i].Points[p].Lon, expected[i].Points[p].Lon, 1e-7);
        EXPECT_NEAR(read.Marks[i].Points[p].Lat, expected[i].Points[p].Lat, 1e-7);
      }
    }
  }

  void run(const std::vector<std::string>& argv) {
    // A failed assertion leaves only run(); the calling test carries on with its next statement.
    const test::ToolResult result = test::RunTool(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
  }

  test::TempDir dir_;
  std::vector<TImportedMark> source_;
};

// Needs no outside program, so it tells a fault in reading the source from a difference made by a
// converter.
TEST_F(ImportInteropTest, TheSourceReadsAsWritten) {
  EXPECT_EQ(test::Describe(source_),
            "Camp | by the river |  | 30.500002 50.250001\n"
            "Опера |  |  | 151.213108 -33.856784\n"
            "Null Island |  |  | -1e-06 1e-06\n"
            "Route |  |  | 2.000002 1.000001, 2.5 1.5, 2.9 1.7\n"
            "Track (1) |  |  | 20.654321 10.123456, 20.3 10.2\n"
            "Track (2) |  |  | 21 11, 21.1 11.1, 21.3 11.2\n");
}

TEST_F(ImportInteropTest, GpsbabelGpx) {
  REQUIRE_TOOL("gpsbabel");
  run({"gpsbabel", "-i", "gpx", "-f", path("source.gpx"), "-o", "gpx", "-F", path("b.gpx")});
  expectSame(read("b.gpx"), source_);
}

TEST_F(ImportInteropTest, GpsbabelKml) {
  REQUIRE_TOOL("gpsbabel");
  // With points=0 gpsbabel adds no placemark for each track and route point, which would otherwise
  // be read as further marks.
  run({"gpsbabel", "-i", "gpx", "-f", path("source.gpx"), "-o", "kml,points=0", "-F",
       path("b.kml")});
  // gpsbabel names every path "Path": a track as a multi-geometry of its segments.
  expectSame(read("b.kml"),
             source({{0, "Camp"},
                     {1, "Опера"},
                     {2, "Null Island"},
                     {4, "Path (1)"},
                     {5, "Path (2)"},
                     {3, "Path"}}),
             true);
}

// With "track=1" gpsbabel writes a track whose points have times as one
// gx:Track of all its segments' points (and no line with "lines=0").
TEST_F(ImportInteropTest, GpsbabelKmlTracks) {
  REQUIRE_TOOL("gpsbabel");
  test::WriteFile(path("timed.gpx"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" "
                  "creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>Timed"
                  "</name><trkseg><trkpt lat=\"10.123456\" lon=\"20.654321\"><ele>5</ele><time>"
                  "2024-01-01T00:00:00Z</time></trkpt><trkpt lat=\"10.2\" lon=\"20.3\"><time>"
                  "2024-01-01T00:01:00Z</time></trkpt></trkseg><trkseg><trkpt lat=\"-11\" "
                  "lon=\"-21\"><time>2024-01-01T00:02:00Z</time></trkpt></trkseg></trk></gpx>\n");
  run({"gpsbabel", "-i", "gpx", "-f", path("timed.gpx"), "-o", "kml,track=1,lines=0,points=0", "-F",
       path("t.kml")});
  // Makes sure that the points come from a gx:Track and not from some other geometry.
  ASSERT_NE(test::ReadFile(path("t.kml")).find("<gx:Track>"), std::string::npos);
  // One unnumbered mark with the points of both segments, longitude first; read from GPX, segments
  // become separate marks, as with "Track (1)" and "Track (2)".
  TImportedMark timed{"Timed", "", "", {{20.654321, 10.123456}, {20.3, 10.2}, {-21, -11}}};
  expectSame(read("t.kml"), {timed}, true);
}

TEST_F(ImportInteropTest, GpsbabelOziWaypoints) {
  REQUIRE_TOOL("gpsbabel");
  run({"gpsbabel", "-i", "gpx", "-f", path("source.gpx"), "-o", "ozi,codec=windows-1251", "-F",
       path("b.wpt")});
  // An OziExplorer waypoint file has no place for routes and tracks, so only the first three marks
  // are expected.
  expectSame(read("b.wpt"), source({{0, "Camp"}, {1, "Опера"}, {2, "Null Island"}}));
}

TEST_F(ImportInteropTest, OgrKmlAndGpx) {
  REQUIRE_TOOL("ogr2ogr");
  for (const char* format : {"KML", "GPX"}) {
    SCOPED_TRACE(format);
    const std::string out = path(std::string("o.") + (format[0] == 'K' ? "kml" : "gpx"));
    // Naming the layers leaves out GDAL's route_points and track_points, which would add a mark
    // for each vertex; their order here matches that of source_.
    run({"ogr2ogr", "-f", format, out, path("source.gpx"), "waypoints", "routes", "tracks"});
    expectSame(ReadImportFile(out, IconFolderNames()), source_);
  }
}

}  // namespace
}  // namespace waybook
