// The GPX and waypoint file readers over small documents.

#include <gtest/gtest.h>

#include "database/datapacket/error.h"
#include "import/gpx_reader.h"
#include "import/wpt_reader.h"
#include "import_fixture.h"

namespace waybook {
namespace {

// One row of a table test. Each inner list of warnings stands for one warning, and its pieces must
// all occur in that same warning.
struct ReaderCase {
  const char* what;
  std::string document;
  std::string marks;                               // Describe() of the result
  std::vector<std::vector<std::string>> warnings;  // pieces of each expected warning
};

// The count catches warnings nobody expected and the search catches missing ones, so both are
// needed. An inner list must not be empty, because its last piece labels a failure.
void ExpectCase(const ReaderCase& c, const TImportResult& result) {
  EXPECT_EQ(test::Describe(result.Marks), c.marks);
  EXPECT_EQ(result.Warnings.size(), c.warnings.size()) << testing::PrintToString(result.Warnings);
  for (const auto& pieces : c.warnings) {
    EXPECT_TRUE(test::HasWarning(result.Warnings, pieces))
        << pieces.back() << "\n"
        << testing::PrintToString(result.Warnings);
  }
}

std::string Gpx11(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"t\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">" +
         body + "</gpx>";
}

// GPX gives the latitude first, but the expected text has the longitude first: lat 50.25 and lon
// 30.5 become "30.5 50.25". A symbol is trimmed and gets ".png", while "a/b", which cannot be a
// plain file name, leaves the mark without an icon and gives no warning.
TEST(GpxReader, ReadsWaypointsRoutesAndTracks) {
  // A track with several usable segments numbers its marks, and one with a single usable segment
  // keeps the plain name. Skipped segments take no number: in "three" the second of three segments
  // is bad, so the marks are "three (1)" and "three (2)", while the warning still says segment 2,
  // its place in the file.
  const std::vector<ReaderCase> cases = {
      {"waypoints: name, desc or else cmt, sym as the name of an icon",
       Gpx11("<wpt lat=\"50.25\" lon=\"30.5\"><ele>3</ele><name>Camp</name><cmt>c</cmt>"
             "<desc>by the river</desc><sym>campground</sym></wpt>"
             "<wpt lat=\"-33.5\" lon=\"151.25\"><name>Опера</name><cmt>only cmt</cmt>"
             "<sym> Opera House </sym></wpt>"
             "<wpt lat=\" 1 \" lon=\"2\"><sym>Fuel</sym></wpt>"
             "<wpt lat=\"3\" lon=\"4\"><name>odd</name><sym>a/b</sym></wpt>"),
       "Camp | by the river | campground.png | 30.5 50.25\n"
       "Опера | only cmt | Opera House.png | 151.25 -33.5\n"
       " |  | Fuel.png | 2 1\n"
       "odd |  |  | 4 3\n",
       {}},
      {"a route is a line of its points; a track gives a mark a segment",
       Gpx11("<rte><name>R</name><desc>r</desc><rtept lat=\"1\" lon=\"2\"/>"
             "<rtept lat=\"1.5\" lon=\"2.5\"/></rte>"
             "<trk><name>T</name><trkseg><trkpt lat=\"10\" lon=\"20\"/><trkpt lat=\"10\" "
             "lon=\"21\"/></trkseg><trkseg><trkpt lat=\"11\" lon=\"21\"/></trkseg></trk>"
             "<trk><name>One</name><trkseg><trkpt lat=\"0\" lon=\"0\"/><trkpt lat=\"0\" lon=\"1\"/>"
             "<trkpt lat=\"1\" lon=\"1\"/><trkpt lat=\"0\" lon=\"0\"/></trkseg></trk>"),
       "R | r |  | 2 1, 2.5 1.5\nT (1) |  |  | 20 10, 21 10\nT (2) |  |  | 21 11\n"
       "One |  |  | 0 0, 1 0, 1 1, 0 0\n",
       {}},
      {"GPX 1.0 with a prefix on every element",
       "<g:gpx version=\"1.0\" xmlns:g=\"http://www.topografix.com/GPX/1/0\"><g:wpt lat=\"5\" "
       "lon=\"6\"><g:name>old</g:name></g:wpt></g:gpx>",
       "old |  |  | 6 5\n",
       {}},
      {"bad objects are skipped, naming file and object",
       Gpx11("<wpt lat=\"91\" lon=\"1\"><name>north</name></wpt>"
             "<wpt lat=\"1\"><name>no lon</name></wpt>"
             "<wpt lat=\"1\" lon=\"1,5\"/>"
             "<rte><name>r</name></rte>"
             "<trk><name>t</name><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg><trkseg/></trk>"
             "<trk><name>bare</name></trk>"
             "<trk><name>three</name><trkseg><trkpt lat=\"2\" lon=\"2\"/></trkseg><trkseg>"
             "<trkpt lat=\"2\" lon=\"x\"/></trkseg><trkseg><trkpt lat=\"3\" lon=\"3\"/>"
             "</trkseg></trk>"),
       "t |  |  | 1 1\nthree (1) |  |  | 2 2\nthree (2) |  |  | 3 3\n",
       {{"t.gpx", "waypoint \"north\"", "latitude outside", "skipped"},
        {"t.gpx", "waypoint \"no lon\"", "not a pair of numbers"},
        {"t.gpx", "waypoint 3", "lon=\"1,5\""},
        {"t.gpx", "route \"r\"", "no points"},
        {"t.gpx", "track \"t\" segment 2", "no points"},
        {"t.gpx", "track \"bare\"", "no track segment"},
        {"t.gpx", "track \"three\" segment 2", "not a pair of numbers"}}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The document is passed as text and no file is opened. The name "t.gpx" is there for the
    // warnings, which must begin their search terms with it.
    ExpectCase(c, ReadGpx(c.document, "t.gpx"));
  }
}

// A bad object costs only itself and a warning, but a document that is no GPX at all throws. The
// three inputs are broken XML, sound XML with another root, and a UTF-16 byte-order mark with too
// little after it.
TEST(GpxReader, RejectsWhatIsNoGpx) {
  for (const std::string document : {"<gpx><wpt", "<kml/>", "\xFF\xFE<"}) {
    EXPECT_THROW(ReadGpx(document, "t.gpx"), Error) << document;
  }
}

std::string Wpt(const std::string& lines) {
  return "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nwww.example.com\r\n" +
         lines;
}

TEST(WptReader, ReadsOurLinesAndOtherWriters) {
  // Latitude and longitude are fields 3 and 4 and the description is field 11. Four fields are
  // enough, so "2,B,-1, -2" gives a mark at -2 -1, while "-1,short,1" has three and is skipped.
  // Text counts as Windows-1251 unless a UTF-8 byte-order mark comes first. A datum other than WGS
  // 84 brings a warning, but the mark is kept with its coordinates as written.
  const std::vector<ReaderCase> cases = {
      {"our own lines, Windows-1251 text as it is",
       Wpt("-1,Camp  north,50.250000,30.500000,,2,1,5,,65535,by the river,0,0,0,-777,7,0,17,7,"
           "5.0,0,,,\r\n-1,\xCE\xEF\xE5\xF0\xE0,-33.856784,151.213108,,2,1,5,,65535,,0,0,0,-777,"
           "7,0,17,7,5.0,0,,,\r\n"),
       "Camp  north | by the river |  | 30.5 50.25\nОпера |  |  | 151.213108 -33.856784\n",
       {}},
      {"other writers: numbered, fewer fields, LF line ends, blank lines, no last line break",
       Wpt("1,A,1.5,2.5,,0,1,3,0,65535,d,0,0,0,-777,6,0,17\n\n2,B,-1, -2\n3,C,0,0"),
       "A | d |  | 2.5 1.5\nB |  |  | -2 -1\nC |  |  | 0 0\n",
       {}},
      {"too few fields and bad numbers are skipped with a warning",
       Wpt("-1,short,1\r\n-1,far,1,200\r\n-1,text,a,b\r\n-1,ok,1,2\r\n"),
       "ok |  |  | 2 1\n",
       {{"t.wpt", "line 5", "fewer than 4 fields", "skipped"},
        {"t.wpt", "line 6", "waypoint \"far\"", "longitude outside"},
        {"t.wpt", "line 7", "\"a\", \"b\" are not numbers"}}},
      {"another datum, and UTF-8 after a byte-order mark",
       "\xEF\xBB\xBFOziExplorer Waypoint File Version 1.1\r\nPulkovo 1942\r\nx\r\ny\r\n"
       "-1,Ж,1,2\r\n",
       "Ж |  |  | 2 1\n",
       {{"t.wpt", "Pulkovo 1942", "not WGS 84"}}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectCase(c, ReadWpt(c.document, "t.wpt"));
  }
}

TEST(WptReader, RejectsOtherFiles) {
  // An empty file, a waypoint line without the header and a document of another format must all
  // throw, not return an empty result.
  for (const std::string document : {"", "-1,A,1,2\r\n", "<gpx/>"}) {
    EXPECT_THROW(ReadWpt(document, "t.wpt"), Error) << document;
  }
}

}  // namespace
}  // namespace waybook
