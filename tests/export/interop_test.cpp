// Outside readers of our exports: xmllint, gpsbabel, GDAL and mkgmap read
// what the writers produce, and the values they report are checked exactly.
// A reader that is not installed makes its test skip with a message.

#include <gtest/gtest.h>

#include <cstdio>

#include "database/project/mark_geometry.h"
#include "database/project/mark_info.h"
#include "export/kmz_archive.h"
#include "export/marks_exporter.h"
#include "export_fixture.h"
#include "outside_tool.h"

namespace waybook {
namespace {

using test::Cp;

using test::Installed;
using test::RunTool;
using test::ToolResult;

// Exports marks, runs outside programs on the files and compares what those programs print with
// exact expected values. RunTool returns a tool's exit code and output, and Lines and DataLines
// cut that output into lines that can be compared. A missing tool skips its test, except in the
// sample project's reader test, which checks with the tools it finds and skips only at the end.
// Expected values are written out by hand for the fixture marks and collected from the tables for
// the sample project.
#define REQUIRE_TOOL(tool) \
  if (!Installed(tool)) GTEST_SKIP() << tool " is not installed"

// Splits at LF and drops one CR before it. A last line without a break is kept, a final break adds
// no empty line, and blank lines inside stay: "a" followed by two LFs gives "a" and an empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// The standard fixture, exported with the program's folder as icon folder.
class InteropTest : public testing::Test {
 protected:
  InteropTest() {
    test::WriteProject(app(), test::StandardCategories(), test::StandardMarks());
    // The content does not matter to these tests; the file has to be there so that the KMZ export
    // finds an icon to pack.
    test::WriteFile(app() / "MarksIcons" / "airport.png", "not really a PNG");
    project_ = std::make_unique<test::OpenProject>(app(), app());
  }
  std::filesystem::path app() const { return root_.Path() / "app"; }
  std::string out(const std::string& name) const { return (root_.Path() / name).string(); }
  MarksExporter& exporter() { return project_->exporter; }

  test::TempDir root_;
  std::unique_ptr<test::OpenProject> project_;
};

TEST_F(InteropTest, XmllintFindsTheKmlWellFormed) {
  // The macro has to stand in the test body, because GTEST_SKIP returns from the function it is
  // in. Its argument must be a string literal, since it is joined to the rest of the message.
  REQUIRE_TOOL("xmllint");
  exporter().ExportKml(TExportScope::esVisible, out("v.kml"));
  // With --noout the tool prints complaints only, so silence is part of the check.
  const ToolResult check = RunTool({"xmllint", "--noout", out("v.kml")});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output, "");
  // KML elements are in a default namespace, where a plain name in XPath matches nothing, hence
  // local-name(). The nine Placemarks equal the count the export reports.
  const ToolResult count =
      RunTool({"xmllint", "--xpath", "count(//*[local-name()='Placemark'])", out("v.kml")});
  EXPECT_EQ(count.output, "9\n");
  // This description holds the sequence that closes a CDATA section. The writer spreads it over
  // two sections, and the parser must give it back joined.
  const ToolResult cdata = RunTool(
      {"xmllint", "--xpath",
       "string(//*[local-name()='Placemark'][3]/*[local-name()='description'])", out("v.kml")});
  EXPECT_EQ(cdata.output, "\n       a]]>b\n     \n");
}

TEST_F(InteropTest, GpsbabelReadsTheKml) {
  REQUIRE_TOOL("gpsbabel");
  exporter().ExportKml(TExportScope::esVisible, out("v.kml"));
  // Without -t gpsbabel gives the waypoints, which are the five point marks; with -t, further
  // down, it gives the track points of the other four.
  const ToolResult points =
      RunTool({"gpsbabel", "-i", "kml", "-f", out("v.kml"), "-o", "unicsv", "-F", "-"});
  ASSERT_EQ(points.exitCode, 0) << points.output;
  const std::vector<std::string> expected = {
      "No,Latitude,Longitude,Name,Altitude,Description",
      "1,-0.500000,180.000000,\"Camp, north\",0.0,\"line one,line two, too\"",
      "2,50.250000,30.500000,\"Tom & Jerry\",0.0,\"<b>HTML</b> stays\"",
      "3,2.500000,1.250000,\"Ctlname\",0.0,\"tab\there,crlf,cr\"",
      "4,0.000000,-0.000001,\"Cut\",0.0,\"cut after one point\"",
      "5,55.755814,37.617635,\"Москва\",0.0,\"Столица, «центр»\"",
  };
  EXPECT_EQ(Lines(points.output), expected);

  // Lines and polygon outlines come back as tracks, closing points included.
  const ToolResult tracks =
      RunTool({"gpsbabel", "-t", "-i", "kml", "-f", out("v.kml"), "-o", "unicsv", "-F", "-"});
  ASSERT_EQ(tracks.exitCode, 0) << tracks.output;
  // Eleven points from four marks: a line of 2, a polygon of 4, a polygon of two equal points and
  // a line of 3.
  const std::vector<std::string> trackPoints = {
      "No,Latitude,Longitude,Altitude", "1,50.250000,30.500000,0.0",  "2,50.750000,31.000000,0.0",
      "3,20.000000,10.000000,0.0",      "4,20.000000,11.000000,0.0",  "5,21.000000,11.000000,0.0",
      "6,20.000000,10.000000,0.0",      "7,40.748817,-73.985428,0.0", "8,40.748817,-73.985428,0.0",
      "9,55.750000,37.500000,0.0",      "10,55.800000,37.600000,0.0", "11,55.700000,37.700000,0.0",
  };
  EXPECT_EQ(Lines(tracks.output), trackPoints);
  // The CSV does not show where a track ends, so a conversion to GPX is used to count the tracks.
  // The searched tag includes its closing bracket, so trkseg and trkpt do not match.
  const ToolResult gpx =
      RunTool({"gpsbabel", "-t", "-i", "kml", "-f", out("v.kml"), "-o", "gpx", "-F", "-"});
  int trackCount = 0;
  for (auto at = gpx.output.find("<trk>"); at != std::string::npos;
       at = gpx.output.find("<trk>", at + 1)) {
    ++trackCount;
  }
  EXPECT_EQ(trackCount, 4);
}

TEST_F(InteropTest, GpsbabelReadsTheWaypoints) {
  REQUIRE_TOOL("gpsbabel");
  exporter().ExportWpt(TExportScope::esVisible, out("v.wpt"));
  // The file is in code page 1251 and its header does not say so; the codec option makes gpsbabel
  // turn the names into UTF-8 for the comparison.
  const ToolResult read = RunTool(
      {"gpsbabel", "-i", "ozi,codec=windows-1251", "-f", out("v.wpt"), "-o", "unicsv", "-F", "-"});
  ASSERT_EQ(read.exitCode, 0) << read.output;
  // gpsbabel trims names and puts the name in for an empty description.
  const std::vector<std::string> expected = {
      "No,Latitude,Longitude,Name,Description,Symbol,Proximity",
      "1,-0.500000,180.000000,\"Camp  north\",\"line one line two  too\",\"2\",0",
      "2,50.250000,30.500000,\"Tom & Jerry\",\"<b>HTML</b> stays\",\"2\",0",
      "3,50.250000,30.500000,\"Camp\",\"a]]>b\",\"2\",0",
      "4,20.000000,10.000000,\"Square\",\"Square\",\"2\",0",
      "5,40.748817,-73.985428,\"Twin\",\"two equal points\",\"2\",0",
      "6,2.500000,1.250000,\"Ctl\x01na\x1fme\",\"tab\there\x02 crlf cr\",\"2\",0",
      "7,0.000000,-0.000001,\"Cut\",\"cut after one point\",\"2\",0",
      "8,55.755814,37.617635,\"Москва\",\"Столица  «центр»\",\"2\",0",
      "9,55.750000,37.500000,\"Путь\",\"Путь\",\"2\",0",
  };
  EXPECT_EQ(Lines(read.output), expected);
}

// Points come back as waypoints with their symbols, paths as tracks with
// every point, closing points included.
TEST_F(InteropTest, GpsbabelAndGdalReadTheGpx) {
  REQUIRE_TOOL("gpsbabel");
  REQUIRE_TOOL("ogrinfo");
  exporter().ExportGpx(TExportScope::esVisible, out("v.gpx"));
  // Three waypoints and four tracks make the seven objects a GPX export counts; KML has nine for
  // the same marks.
  const ToolResult points =
      RunTool({"gpsbabel", "-i", "gpx", "-f", out("v.gpx"), "-o", "unicsv", "-F", "-"});
  ASSERT_EQ(points.exitCode, 0) << points.output;
  const std::vector<std::string> expected = {
      "No,Latitude,Longitude,Name,Description,Symbol",
      "1,50.250000,30.500000,\"Tom & Jerry\",\"<b>HTML</b> stays\",\"airport\"",
      "2,2.500000,1.250000,\"Ctlname\",\"tab\there,crlf,cr\",\"icon\"",
      "3,55.755814,37.617635,\"Москва\",\"Столица, «центр»\",\"Музей\"",
  };
  EXPECT_EQ(Lines(points.output), expected);
  const ToolResult tracks =
      RunTool({"gpsbabel", "-t", "-i", "gpx", "-f", out("v.gpx"), "-o", "unicsv", "-F", "-"});
  ASSERT_EQ(tracks.exitCode, 0) << tracks.output;
  EXPECT_EQ(Lines(tracks.output).size(), 1u + 11u);  // the title and 11 track points
  for (const auto& [layer, count] :
       {std::pair{"waypoints", 3}, {"tracks", 4}, {"track_points", 11}}) {
    // GDAL shows the file as layers, and -so prints a layer's summary, with its feature count,
    // without listing the features.
    const ToolResult info = RunTool({"ogrinfo", "-so", out("v.gpx"), layer});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("Feature Count: " + std::to_string(count)), std::string::npos)
        << layer << ": " << info.output;
  }
}

TEST_F(InteropTest, GdalReadsTheKmlAndTheKmz) {
  REQUIRE_TOOL("ogr2ogr");
  exporter().ExportKml(TExportScope::esVisible, out("v.kml"));
  exporter().ExportKmz(TExportScope::esVisible, out("v.kmz"));
  // WKT puts longitude first, the reverse of gpsbabel's columns. One list serves both files, so
  // the document in the archive must hold the same objects as the plain KML.
  const std::vector<std::string> expected = {
      "WKT,Name",
      "\"POINT Z (180.0 -0.5 0)\",\"Camp, north\"",
      "\"POINT Z (30.5 50.25 0)\",Tom & Jerry",
      "\"LINESTRING Z (30.5 50.25 0,31.0 50.75 0)\", Camp ",
      "\"POLYGON Z ((10 20 0,11 20 0,11 21 0,10 20 0))\",Square",
      "\"POLYGON Z ((-73.985428 40.748817 0,-73.985428 40.748817 0))\",Twin",
      "\"POINT Z (1.25 2.5 0)\",Ctlname",
      "\"POINT Z (-0.000001 0.0 0)\",Cut",
      "\"POINT Z (37.617635 55.755814 0)\",Москва",
      "\"LINESTRING Z (37.5 55.75 0,37.6 55.8 0,37.7 55.7 0)\",Путь",
  };
  for (const char* file : {"v.kml", "v.kmz"}) {
    // /vsistdout/ is GDAL's name for standard output, where RunTool picks the table up. AS_WKT
    // adds the geometry as a column, which the CSV driver leaves out by default.
    const ToolResult read = RunTool({"ogr2ogr", "-f", "CSV", "/vsistdout/", out(file), "-lco",
                                     "GEOMETRY=AS_WKT", "-select", "Name"});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(Lines(read.output), expected) << file;
  }
  // The styles: colours and the icon referred to inside the archive.
  const ToolResult styles = RunTool({"ogrinfo", "-al", "-q", out("v.kmz")});
  EXPECT_NE(styles.output.find("Style = SYMBOL(id:\"airport.png\")"), std::string::npos)
      << styles.output;
  // KML colours are aabbggrr; GDAL writes #rrggbbaa. A colour of six digits
  // has a zero alpha byte.
  for (const char* style : {"Style = PEN(c:#FF0000FF,w:3.000000px);BRUSH(fc:#00FF0000)",
                            "Style = PEN(c:#00FF007F,w:3.000000px);BRUSH(fc:#0000FF7F)",
                            "Style = PEN(c:#56341200,w:3.000000px)"}) {
    // For example, colour 123456 is read as alpha 00, blue 12, green 34 and red 56, which GDAL
    // prints as #56341200.
    EXPECT_NE(styles.output.find(style), std::string::npos) << style;
  }
}

// Documents of every size around the chunk size the archive deflates them
// in (1 MiB), given in two pieces cut at an odd place: unzip finds each
// archive sound and gives each document back.
TEST(KmzInteropTest, UnzipReadsDocumentsAroundTheChunkSize) {
  REQUIRE_TOOL("unzip");
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  const struct {
    const char* name;
    std::size_t size;
  } cases[] = {
      {"empty", 0},
      {"one byte", 1},
      {"one chunk", kChunk},
      {"one chunk and a byte", kChunk + 1},
      {"three chunks and a tail", 3 * kChunk + 1000},
  };
  test::TempDir dir;
  test::WriteFile(dir.Path() / "icons" / "camp.png", std::string(500, 'C'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string document;
    // The numbers vary from one Placemark to the next, so the text is not one repeated block that
    // deflates to almost nothing. The loop overshoots the wanted size, and for size 0 it does not
    // run.
    for (int id = 0; document.size() < c.size; ++id) {
      document += "<Placemark><name>Родник №" + std::to_string(id * 7919 % 10007) +
                  "</name><coordinates>" + std::to_string(id * 0.000731) + "," +
                  std::to_string(55 + id * 0.000917) + ",0</coordinates></Placemark>\r\n";
    }
    // Cuts to the exact size, if need be in the middle of a tag or a two-byte letter. That does
    // not matter here, as the bytes are only packed and compared.
    document.resize(c.size);
    // These are views into document, which must not change until the archive is written. For one
    // byte the first piece is empty (1 / 3 is 0) and the second holds the byte; for size 0 both
    // are empty.
    const std::string_view pieces[] = {std::string_view(document).substr(0, c.size / 3),
                                       std::string_view(document).substr(c.size / 3)};
    const std::string target = (dir.Path() / "doc.kmz").string();
    WriteKmzArchive(target, dir.Path() / "icons", {"camp.png"}, "doc.kml", pieces);
    const ToolResult check = RunTool({"unzip", "-t", target});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find("No errors detected"), std::string::npos) << check.output;
    // -p sends the entry's bytes to standard output with nothing added, so they can be compared
    // with the document.
    const ToolResult extract = RunTool({"unzip", "-p", target, "doc.kml"});
    EXPECT_EQ(extract.exitCode, 0);
    // A plain truth check, since EXPECT_EQ would print megabytes of text on a mismatch.
    EXPECT_TRUE(extract.output == document) << extract.output.size() << " bytes extracted";
  }
}

// A compact map (all objects near one another, so that the map fits one
// tile): points with and without an icon code, a line, a polygon, a polygon
// of two equal points, Cyrillic labels; the icon index holds a NUL byte and a
// section without a type code.
TEST(MkgmapInteropTest, MkgmapCompilesTheMap) {
  REQUIRE_TOOL("java");
  if (!std::filesystem::exists("/usr/share/mkgmap/mkgmap.jar")) {
    GTEST_SKIP() << "mkgmap is not installed";
  }
  test::TempDir root;
  const auto app = root.Path() / "app";
  // Mark 6 has no points and gives no object, hence the count of 6 for seven marks. Mark 2 names
  // an icon that the index lacks, and mark 7 one whose section has no type.
  test::WriteProject(
      app, {{1, "Map", true}},
      {
          {.id = 1,
           .categoryid = 1,
           .scale1 = 0,
           .name = Cp(" Музей "),
           .points = test::Points({{37.61, 55.75}}),
           .picname = "Airport.PNG"},
          {.id = 2,
           .categoryid = 1,
           .scale1 = 0,
           .name = "Shop",
           .points = test::Points({{37.62, 55.76}}),
           .picname = "unknown.png"},
          {.id = 3,
           .categoryid = 1,
           .scale1 = 0,
           .name = Cp("Тропа"),
           .points = test::Points({{37.60, 55.74}, {37.61, 55.745}, {37.63, 55.75}})},
          {.id = 4,
           .categoryid = 1,
           .scale1 = 0,
           .name = Cp("Парк"),
           .points =
               test::Points({{37.60, 55.76}, {37.62, 55.76}, {37.62, 55.77}, {37.60, 55.76}})},
          {.id = 5,
           .categoryid = 1,
           .scale1 = 0,
           .name = "Twin",
           .points = test::Points({{37.64, 55.75}, {37.64, 55.75}})},
          {.id = 6, .categoryid = 1, .scale1 = 0, .name = "Nothing", .points = ""},
          {.id = 7,
           .categoryid = 1,
           .scale1 = 0,
           .name = "Kiosk",
           .points = test::Points({{37.63, 55.76}}),
           .picname = "notype.png"},
      });
  // A NUL byte inside the POLYLINE code and a section without a "Type" key.
  using namespace std::string_view_literals;
  // The index belongs beside the app folder. The split in the literal keeps the digits 16 out of
  // the NUL's escape, and the sv suffix keeps the text from ending at the NUL.
  test::WriteFile(root.Path() / "MarksIcons" / "Icons.ini",
                  "[POLYGON]\r\nVisible=True\r\nType=1101b\r\n\r\n"
                  "[POLYLINE]\r\nVisible=True\r\nType=10f\0"
                  "16\r\n\r\n"
                  "[airport.png]\r\ndescription=\r\nvisible=true\r\ntype=11500\r\n\r\n"
                  "[notype.png]\r\ndescription=\r\nvisible=true\r\n\r\n"sv);
  test::OpenProject project(app, app);
  const std::string map = (root.Path() / "m.mp").string();
  project.exporter.ExportMp(TExportScope::esVisible, map);
  EXPECT_EQ(project.exporter.ExportCount(), 6);

  // Puts messages of level WARNING and above on the console, so that the loop below can look for
  // them in the captured output.
  test::WriteFile(root.Path() / "log.properties",
                  "handlers=java.util.logging.ConsoleHandler\n"
                  "java.util.logging.ConsoleHandler.level=WARNING\n.level=WARNING\n");
  const auto imgDir = root.Path() / "img";
  // --code-page matches the encoding of the labels, and --lower-case keeps mkgmap from turning
  // them into capitals, which the mixed-case search below needs.
  const ToolResult build =
      RunTool({"java", "-Dlog.config=" + (root.Path() / "log.properties").string(), "-jar",
               "/usr/share/mkgmap/mkgmap.jar", "--output-dir=" + imgDir.string(),
               "--code-page=1251", "--lower-case", map});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  // mkgmap can warn and still exit with 0, so its output is searched as well.
  for (const std::string& line : Lines(build.output)) {
    EXPECT_FALSE(line.starts_with("WARNING") || line.starts_with("SEVERE")) << line;
  }
  // The labels are stored in the tile in code page 1251. mkgmap drops the
  // polygon of two equal points without a message, so "Twin" is not checked.
  std::string tile;
  for (const auto& entry : std::filesystem::directory_iterator(imgDir)) {
    // osmmap.img is mkgmap's overview map, not the tile with the labels.
    if (entry.path().filename() != "osmmap.img" && entry.path().extension() == ".img") {
      tile = test::ReadFile(entry.path());
    }
  }
  ASSERT_FALSE(tile.empty()) << build.output;
  for (const std::string& label :
       {Cp("Музей"), std::string("Shop"), Cp("Тропа"), Cp("Парк"), std::string("Kiosk")}) {
    // Searching for the label with a NUL behind it shows that nothing trails the text. The first
    // mark's name has a space at each end; a trailing one that got this far would make the search
    // fail.
    EXPECT_NE(tile.find(label + '\0'), std::string::npos) << label;
  }
}

// The bundled sample project, exported as the batch switches do (the
// project folder standing for the program's folder), read back by every
// reader. The expected values come from walking the tables here.
class SampleInteropTest : public testing::Test {
 protected:
  // A mark as the readers should report it: the shape decides between waypoint and track, and the
  // points keep their order in the mark.
  struct Mark {
    TMarkShape shape;
    TArrayExtended points;
  };

  void SetUp() override {
    // Checked in SetUp because a skip here keeps the test body from running without a project.
    if (!std::filesystem::exists(sampleDir() / "marks.sml")) {
      GTEST_SKIP() << "no sample project at " << sampleDir();
    }
    project_ = std::make_unique<test::OpenProject>(sampleDir(), sampleDir());
    DataTable& cats = project_->cats;
    DataTable& marks = project_->marks;
    // The inner loop tests no category: moving the categories cursor brings up that category's
    // marks. The walk must follow the order of the export, since the readers' lines are compared
    // by position.
    for (cats.First(); !cats.Eof(); cats.Next()) {
      marks.First();
      if (!cats.AsBoolean(cats.Field("visible"))) continue;
      for (; !marks.Eof(); marks.Next()) {
        TMarkInfo mark = ReadCurrentMark(marks);
        // Marks without points are passed over because the exports write no object for them.
        if (!mark.Points.empty()) marks_.push_back({MarkShape(mark.Points), mark.Points});
      }
    }
  }

  static std::filesystem::path sampleDir() {
    return std::filesystem::path(WAYBOOK_SAMPLE_DIR) / "marksdb";
  }
  std::string out(const std::string& name) const { return (dir_.Path() / name).string(); }

  static std::string LatLon(const TMarkPoint& point) {
    char text[64];
    // Latitude comes first, with six decimals, like the columns gpsbabel prints. snprintf follows
    // the process's locale, so the comparison relies on that locale having a decimal point.
    std::snprintf(text, sizeof text, "%.6f,%.6f", point.Lat, point.Lon);
    return text;
  }

  test::TempDir dir_;
  std::unique_ptr<test::OpenProject> project_;
  std::vector<Mark> marks_;
};

TEST_F(SampleInteropTest, EveryReaderFindsEveryMark) {
  // Keeps the comparisons from passing on an empty sample, where empty lists would match.
  ASSERT_GE(marks_.size(), 10u);
  MarksExporter& exporter = project_->exporter;
  exporter.ExportKml(TExportScope::esVisible, out("s.kml"));
  exporter.ExportKmz(TExportScope::esVisible, out("s.kmz"));
  exporter.ExportWpt(TExportScope::esVisible, out("s.wpt"));
  // The count is that of the last pass, the WPT one.
  EXPECT_EQ(exporter.ExportCount(), static_cast<int>(marks_.size()));

  // Missing tools are collected instead of skipping at once, so that the installed ones still do
  // their part.
  std::string missing;
  for (const char* tool : {"xmllint", "gpsbabel", "ogr2ogr", "unzip"}) {
    if (!Installed(tool)) missing += std::string(" ") + tool;
  }
  if (Installed("xmllint")) {
    const ToolResult check = RunTool({"xmllint", "--noout", out("s.kml")});
    EXPECT_EQ(check.exitCode, 0) << check.output;
  }
  if (Installed("unzip")) {
    const ToolResult check = RunTool({"unzip", "-t", out("s.kmz")});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find("No errors detected"), std::string::npos) << check.output;
  }
  if (Installed("gpsbabel")) {
    std::vector<std::string> points, trackPoints, waypoints;
    for (const Mark& mark : marks_) {
      // WPT has one line for each mark, at its first point. KML divides them: point marks become
      // waypoints, and the rest give all their points to tracks.
      waypoints.push_back(LatLon(mark.points.front()));
      if (mark.shape == TMarkShape::msPoint) {
        points.push_back(LatLon(mark.points.front()));
      } else {
        for (const TMarkPoint& point : mark.points) trackPoints.push_back(LatLon(point));
      }
    }
    // Columns 2 and 3 of each unicsv line after the header.
    const auto latLons = [](const std::string& output) {
      std::vector<std::string> result;
      const auto lines = Lines(output);
      for (std::size_t i = 1; i < lines.size(); ++i) {
        // In "1,55.755814,37.617635," the commas are at 1, 11 and 21, so 19 characters from offset
        // 2 are taken, both numbers with the comma between them. Without a third comma the length
        // runs past the line and the rest of it is taken.
        const auto first = lines[i].find(',');
        const auto third = lines[i].find(',', lines[i].find(',', first + 1) + 1);
        result.push_back(lines[i].substr(first + 1, third - first - 1));
      }
      return result;
    };
    EXPECT_EQ(
        latLons(RunTool({"gpsbabel", "-i", "kml", "-f", out("s.kml"), "-o", "unicsv", "-F", "-"})
                    .output),
        points);
    EXPECT_EQ(latLons(RunTool({"gpsbabel", "-t", "-i", "kml", "-f", out("s.kml"), "-o", "unicsv",
                               "-F", "-"})
                          .output),
              trackPoints);
    EXPECT_EQ(latLons(RunTool({"gpsbabel", "-i", "ozi,codec=windows-1251", "-f", out("s.wpt"), "-o",
                               "unicsv", "-F", "-"})
                          .output),
              waypoints);
  }
  if (Installed("ogr2ogr")) {
    for (const char* file : {"s.kml", "s.kmz"}) {
      const ToolResult read = RunTool({"ogr2ogr", "-f", "CSV", "/vsistdout/", out(file), "-lco",
                                       "GEOMETRY=AS_WKT", "-select", "Name"});
      ASSERT_EQ(read.exitCode, 0) << read.output;
      const auto lines = Lines(read.output);
      ASSERT_EQ(lines.size(), marks_.size() + 1) << file;
      // Only the kind of geometry and the order are compared, not the coordinates. Row i + 1
      // belongs to mark i because the title comes first.
      for (std::size_t i = 0; i < marks_.size(); ++i) {
        const char* kind = marks_[i].shape == TMarkShape::msPoint      ? "\"POINT Z ("
                           : marks_[i].shape == TMarkShape::msPolyline ? "\"LINESTRING Z ("
                                                                       : "\"POLYGON Z ((";
        EXPECT_TRUE(lines[i + 1].starts_with(kind)) << file << ": " << lines[i + 1];
      }
    }
  }
  // Placed last because a skip returns at once; a failure recorded above still counts as a
  // failure.
  if (!missing.empty()) GTEST_SKIP() << "not installed, not checked:" << missing;
}

TEST_F(SampleInteropTest, MkgmapCompilesTheSampleMap) {
  REQUIRE_TOOL("java");
  if (!std::filesystem::exists("/usr/share/mkgmap/mkgmap.jar")) {
    GTEST_SKIP() << "mkgmap is not installed";
  }
  project_->exporter.ExportMp(TExportScope::esVisible, out("s.mp"));
  test::WriteFile(dir_.Path() / "log.properties",
                  "handlers=java.util.logging.ConsoleHandler\n"
                  "java.util.logging.ConsoleHandler.level=WARNING\n.level=WARNING\n");
  const ToolResult build = RunTool({"java", "-Dlog.config=" + out("log.properties"), "-jar",
                                    "/usr/share/mkgmap/mkgmap.jar", "--output-dir=" + out("img"),
                                    "--code-page=1251", "--lower-case", out("s.mp")});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  // The sample spreads over hundreds of kilometres, wider than one
  // subdivision at the resolution the header fixes (Level0=22); mkgmap says
  // so and adapts. Nothing else may be reported.
  for (const std::string& line : Lines(build.output)) {
    // Lines that do not start with a warning level are passed over. The others must contain one of
    // three messages: width, height, or the polygon message for this very tile and resolution.
    if (!line.starts_with("WARNING") && !line.starts_with("SEVERE")) continue;
    const bool extent = line.find(": Subdivision width is ") != std::string::npos ||
                        line.find(": Subdivision height is ") != std::string::npos ||
                        line.find(
                            "polygon for tile 63240001 cannot be written in level 0 "
                            "resolution 22") != std::string::npos;
    EXPECT_TRUE(extent) << line;
  }
  // No map name is given on the command line, so the tile gets mkgmap's default number.
  EXPECT_TRUE(std::filesystem::exists(out("img/63240001.img"))) << build.output;
}

}  // namespace
}  // namespace waybook

namespace waybook {
namespace {

// Data lines of a reader's table output (its title line left out).
std::vector<std::string> DataLines(const std::string& output) {
  std::vector<std::string> lines = Lines(output);
  // Empty output has no title line, and erasing from an empty vector is undefined behaviour.
  if (!lines.empty()) lines.erase(lines.begin());
  std::erase(lines, std::string());
  return lines;
}

// Marks whose points are infinite, beyond a double or out of range are left
// out of each format; what is written, the two good marks, reads back in
// every outside reader as the same values, and nothing else comes back.
TEST(UnrealPointsInteropTest, OutsideReadersGetOnlyTheRealPoints) {
  REQUIRE_TOOL("gpsbabel");
  REQUIRE_TOOL("ogr2ogr");
  test::TempDir root;
  test::WriteProject(root.Path() / "app", {{1, "Mixed", true}}, test::UnrealPointMarks());
  test::OpenProject project(root.Path() / "app", root.Path() / "app");
  const auto out = [&](const char* name) { return (root.Path() / name).string(); };
  project.exporter.ExportKml(TExportScope::esVisible, out("u.kml"));
  project.exporter.ExportKmz(TExportScope::esVisible, out("u.kmz"));
  project.exporter.ExportGpx(TExportScope::esVisible, out("u.gpx"));
  project.exporter.ExportWpt(TExportScope::esVisible, out("u.wpt"));
  project.exporter.ExportMp(TExportScope::esVisible, out("u.mp"));
  // After five exports the number still equals that of the unreal marks, so the warnings are those
  // of the last pass and not a sum.
  EXPECT_EQ(project.exporter.Warnings().size(), test::kUnrealMarkNames.size());

  // The good path touches -90/-180 and 90/180, so the limits themselves count as real. KML track
  // and waypoint rows carry an altitude that the GPX rows lack, and the WPT file has the path as
  // its first point only.
  const struct {
    std::vector<std::string> command;
    std::vector<std::string> lines;  // the data lines
  } reads[] = {
      {{"gpsbabel", "-i", "kml", "-f", out("u.kml"), "-o", "unicsv", "-F", "-"},
       {"1,20.250000,10.500000,\"good point\",0.0"}},
      {{"gpsbabel", "-t", "-i", "kml", "-f", out("u.kml"), "-o", "unicsv", "-F", "-"},
       {"1,-90.000000,-180.000000,0.0", "2,90.000000,180.000000,0.0", "3,1.000000,3.500000,0.0"}},
      {{"gpsbabel", "-i", "gpx", "-f", out("u.gpx"), "-o", "unicsv", "-F", "-"},
       {"1,20.250000,10.500000,\"good point\""}},
      {{"gpsbabel", "-t", "-i", "gpx", "-f", out("u.gpx"), "-o", "unicsv", "-F", "-"},
       {"1,-90.000000,-180.000000", "2,90.000000,180.000000", "3,1.000000,3.500000"}},
      {{"gpsbabel", "-i", "ozi,codec=windows-1251", "-f", out("u.wpt"), "-o", "unicsv", "-F", "-"},
       {"1,-90.000000,-180.000000,\"good path\",\"2\",0",
        "2,20.250000,10.500000,\"good point\",\"2\",0"}},
      {{"ogr2ogr", "-f", "CSV", "/vsistdout/", out("u.kml"), "-lco", "GEOMETRY=AS_WKT", "-select",
        "Name"},
       {"\"LINESTRING Z (-180 -90 0,180 90 0,3.5 1.0 0)\",good path",
        "\"POINT Z (10.5 20.25 0)\",good point"}},
      {{"ogr2ogr", "-f", "CSV", "/vsistdout/", out("u.kmz"), "-lco", "GEOMETRY=AS_WKT", "-select",
        "Name"},
       {"\"LINESTRING Z (-180 -90 0,180 90 0,3.5 1.0 0)\",good path",
        "\"POINT Z (10.5 20.25 0)\",good point"}},
      {{"ogr2ogr", "-f", "CSV", "/vsistdout/", out("u.gpx"), "waypoints", "-lco", "GEOMETRY=AS_WKT",
        "-select", "name"},
       {"\"POINT (10.5 20.25)\",good point"}},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.command[0] + " " + read.command[read.command.size() > 5 ? 4 : 1]);
    const ToolResult result = RunTool(read.command);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(DataLines(result.output), read.lines) << result.output;
  }
  // The map source, which none of these readers reads, holds only the good
  // marks' numbers (its bytes are checked against the good marks' export in
  // the unit tests).
  const std::string map = test::ReadFile(out("u.mp"));
  // Both numbers lie outside the ranges of longitude and latitude. The whole file is searched,
  // header and labels included, so a written mark whose name held one of these texts would fail
  // the test as well.
  for (const char* bad : {"inf", "nan", "180.000001", "-90.5"}) {
    EXPECT_EQ(map.find(bad), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace waybook
