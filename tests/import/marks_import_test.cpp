// Putting read marks into the marks table: the values of the new records,
// the icons written, and all or nothing on errors and cancels.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <map>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "database/project/mark_geometry.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "import/import_file.h"
#include "import_fixture.h"
#include "temp_dir.h"

namespace waybook {
namespace {

// Runs imports into a fresh project in a temporary folder and then checks the marks table, the
// categories and the icon folder. Most tests write input files and go through project_.Import or
// ImportFilesIntoNewCategories, which read and insert in one call; the others hand ready
// TImportResult values straight to InsertImportedMarks. Tests of failures and cancels compare the
// state before and after, which must be equal. The GPX text below gives a.GPX, the common input:
// one waypoint with an icon and one closed track.
constexpr const char* kGpx =
    "<gpx><wpt lat=\"50.25\" lon=\"30.5\"><name>Camp</name><desc>two\nlines</desc>"
    "<sym>fuel</sym></wpt><trk><name>Loop</name><trkseg><trkpt lat=\"1\" lon=\"2\"/>"
    "<trkpt lat=\"-3\" lon=\"4\"/><trkpt lat=\"5\" lon=\"-6\"/><trkpt lat=\"1\" lon=\"2\"/>"
    "</trkseg></trk></gpx>";

class MarksImportTest : public testing::Test {
 protected:
  MarksImportTest() : project_(root_.Path() / "project") {
    // The symbol "fuel" in the GPX text is matched to this file by name, which gives Camp the icon
    // fuel.png. The content is plain text, so tests that need real pictures have to remove it.
    test::WriteFile(project_.IconFolder() / "fuel.png", "fuel");
    // The extension is in capitals on purpose: the kind of file must be recognised without regard
    // to case.
    test::WriteFile(file("a.GPX"), kGpx);
  }
  std::filesystem::path file(const std::string& name) const { return root_.Path() / name; }
  DataTable& marks() { return project_.Marks(); }
  // The whole marks table as its XML text, and the icon folder, for
  // "nothing changed" checks.
  std::string state() {
    // The change count is added so that a change shows even where the merged text comes out the
    // same. Icon files enter by name alone, so a new file or a new name shows here, but other
    // bytes under an old name do not.
    std::string text = marks().XmlText(XmlWriteMode::Merged) + "\n";
    for (const std::string& name : test::FolderNames(project_.IconFolder())) text += name + ";";
    return text + std::to_string(marks().ChangeCount());
  }

  // The constructor passes root_.Path() to project_, so root_ has to be declared first.
  // Destruction runs the other way: project_ goes while root_ still exists.
  test::TempDir root_;
  test::ImportProject project_;
};

TEST_F(MarksImportTest, NewRecordsGetTheValuesOfAMarkAddedInTheGrid) {
  // Read before the import, which uses up ids: the packet holds the next free id, or none at all,
  // and then counting starts at 1. The two new records must get this id and the one after it.
  const std::int64_t firstId = marks().Packet().autoIncValue.value_or(1);
  const TImportSummary summary = project_.Import({file("a.GPX")});
  EXPECT_EQ(summary.Imported, 2u);
  EXPECT_FALSE(summary.Cancelled);
  EXPECT_EQ(summary.Warnings, std::vector<std::string>());
  // Each new record is one pending change in the table's log.
  EXPECT_EQ(marks().ChangeCount(), 2);
  EXPECT_EQ(test::DescribeTable(marks()),
            "Camp | two\\nlines | fuel.png | 30.5 50.25\nLoop |  |  | 2 1, 4 -3, -6 5, 2 1\n");

  struct Expected {
    std::int64_t id;
    std::string descr;
    double west, north, east, south;
    TMarkShape shape;
  };
  // The box of Loop comes from all its points: longitudes 2, 4, -6 and 2 give west -6 and east 4,
  // latitudes 1, -3, 5 and 1 give north 5 and south -3. Its last point repeats the first, hence a
  // polygon. The box of a single point has no extent, so Camp has equal edges. The line break of
  // the description is stored as CR LF.
  const std::vector<Expected> expected = {
      {firstId, "two\r\nlines", 30.5, 50.25, 30.5, 50.25, TMarkShape::msPoint},
      {firstId + 1, "", -6, 5, 4, -3, TMarkShape::msPolygon}};
  marks().First();
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    auto value = [&](const char* field) { return marks().Field(field); };
    EXPECT_EQ(marks().AsInteger(value("id")), e.id);
    EXPECT_EQ(marks().AsString(value("descr")), e.descr);
    // A mark without a description gets a null field, not an empty string; AsString alone would
    // not tell the two apart.
    EXPECT_EQ(marks().IsNull(value("descr")), e.descr.empty());
    EXPECT_EQ(marks().AsFloat(value("lonL")), e.west);
    EXPECT_EQ(marks().AsFloat(value("latT")), e.north);
    EXPECT_EQ(marks().AsFloat(value("LonR")), e.east);
    EXPECT_EQ(marks().AsFloat(value("LatB")), e.south);
    EXPECT_EQ(MarkShape(DecodeMarkPoints(marks().AsBytes(value("lonlatarr")))), e.shape);
    EXPECT_EQ(marks().AsBytes(value("lonlatarr")).size() % 24, 0u);
    EXPECT_TRUE(marks().AsBoolean(value("visible")));
    EXPECT_EQ(marks().AsInteger(value("categoryid")), 1);
    for (const char* null : {"scale1", "scale2", "color1", "color2"}) {
      EXPECT_TRUE(marks().IsNull(value(null))) << null;
    }
    marks().Next();
  }
  EXPECT_TRUE(marks().IsNull(marks().Field("picname")));
}

TEST_F(MarksImportTest, StoredPointsHoldTheCoordinatesExactly) {
  // The values are ones that a detour through rounded text or a narrower type would spoil: nine
  // decimals next to the antimeridian, a negative zero, an exponent, and a pole.
  test::WriteFile(file("p.kml"),
                  "<kml><Placemark><LineString><coordinates>-179.999999999,89.1234567 "
                  "0.1,-0 1e-7,-90</coordinates></LineString></Placemark></kml>");
  project_.Import({file("p.kml")});
  marks().First();
  const TArrayExtended points = DecodeMarkPoints(marks().AsBytes(marks().Field("lonlatarr")));
  ASSERT_EQ(points.size(), 3u);
  const std::vector<std::pair<double, double>> expected = {
      {-179.999999999, 89.1234567}, {0.1, -0.0}, {1e-7, -90}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Compared without a tolerance: reading, encoding and decoding together must give back the
    // very double of the literal.
    EXPECT_EQ(points[i].Lon, expected[i].first);
    EXPECT_EQ(points[i].Lat, expected[i].second);
  }
  // -0.0 equals 0.0 in the comparison above, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(points[1].Lat));
}

TEST_F(MarksImportTest, AnyErrorOrCancelImportsNothing) {
  test::WriteFile(file("bad.kml"), "<kml><Placemark>");
  test::WriteFile(file("b.wpt"),
                  "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\n\r\n\r\n"
                  "-1,W,1,2\r\n");
  const std::string before = state();
  // A slow read may ask more than once with the same count of files read:
  // the cancel comes at the first question with that count.
  constexpr std::size_t kNoCancel = 99;
  struct Case {
    const char* what;
    std::vector<std::filesystem::path> files;
    std::size_t cancelWhenRead;  // the files read when the callback says stop
  };
  // In the error cases a good file comes first, so marks already read must be thrown away when a
  // later file fails. The value 99 is out of reach with three files at most, so there the callback
  // never stops the import.
  const std::vector<Case> cases = {
      {"a broken file after good ones", {file("a.GPX"), file("b.wpt"), file("bad.kml")}, kNoCancel},
      {"a missing file", {file("a.GPX"), file("missing.gpx")}, kNoCancel},
      {"another kind of file", {file("a.GPX"), file("notes.txt")}, kNoCancel},
      {"cancelled before the second file", {file("a.GPX"), file("b.wpt")}, 1},
      {"cancelled after the last file", {file("a.GPX"), file("b.wpt")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    auto progress = [&](std::size_t done, std::size_t total) {
      seen.emplace_back(done, total);
      // Returning false asks for the stop. With cancelWhenRead 1 the callback agrees at 0 files
      // read and refuses at 1, when a.GPX has been read and b.wpt has not.
      return done != c.cancelWhenRead;
    };
    if (c.cancelWhenRead == kNoCancel) {
      EXPECT_THROW(project_.Import(c.files, progress), Error);
    } else {
      const TImportSummary summary = project_.Import(c.files, progress);
      EXPECT_TRUE(summary.Cancelled);
      EXPECT_EQ(summary.Imported, 0u);
      // The refusal must be the last call: once told to stop, the import asks no more.
      EXPECT_EQ(seen.back(), std::make_pair(c.cancelWhenRead, c.files.size()));
    }
    EXPECT_EQ(state(), before);
  }
  // The same good files now go in, 2 marks and 1 mark, so the failures above came from the bad
  // files and left the table usable.
  EXPECT_EQ(project_.Import({file("a.GPX"), file("b.wpt")}).Imported, 3u);
}

// Each file into a category of its own, named after the file: the
// categories are added with the marks, and an error or a cancel adds none.
TEST_F(MarksImportTest, EachFileCanGoIntoANewCategoryNamedAfterIt) {
  // File names are UTF-8, category names Windows-1251.
  test::WriteFile(file("Озёра 2024.wpt"),
                  "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\n\r\n\r\n"
                  "-1,W,1,2\r\n-1,V,3,4\r\n");
  test::WriteFile(file("bad.kml"), "<kml><Placemark>");
  DataTable& cats = project_.Cats();
  const auto catsState = [&] {
    return cats.XmlText(XmlWriteMode::Merged) + std::to_string(cats.ChangeCount());
  };
  // Covers both tables and the icon folder, since a category added without its marks would be a
  // half-done import too.
  const std::string before = state() + catsState();
  EXPECT_THROW(ImportFilesIntoNewCategories(cats, marks(), {file("a.GPX"), file("bad.kml")},
                                            project_.IconFolder()),
               Error);
  EXPECT_EQ(state() + catsState(), before);
  // The callback agrees at 0 files read and refuses at 1, so the cancel comes after the only file
  // has been read, at the last moment before anything is added.
  const TImportSummary cancelled =
      ImportFilesIntoNewCategories(cats, marks(), {file("a.GPX")}, project_.IconFolder(),
                                   [](std::size_t done, std::size_t) { return done == 0; });
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_EQ(state() + catsState(), before);

  std::vector<std::pair<std::size_t, std::size_t>> adding;
  TImportOptions options;
  options.Adding = [&](std::size_t added, std::size_t total) { adding.emplace_back(added, total); };
  const std::string lakes = "Озёра 2024.wpt";
  const TImportSummary summary = ImportFilesIntoNewCategories(
      cats, marks(), {file("a.GPX"), file(lakes)}, project_.IconFolder(), {}, options);
  EXPECT_EQ(summary.Imported, 4u);
  // A category takes the file name without its extension, converted from UTF-8 to Windows-1251,
  // and the list keeps the order of the files.
  EXPECT_EQ(summary.NewCategories, (std::vector<std::string>{"a", test::Cp("Озёра 2024")}));
  // Four marks bring a single call, made while none is added yet.
  EXPECT_EQ(adding, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 4}}));
  // The new categories, visible, hold their files' marks; "Import" none.
  std::map<std::string, std::vector<std::string>> held;
  // Moving through the categories also decides what marks() shows: the inner loop meets only the
  // marks of the current category. They come ordered by name, so V precedes W although the file
  // has W first.
  for (cats.First(); !cats.Eof(); cats.Next()) {
    const std::string name = cats.AsString(cats.Field("name"));
    EXPECT_TRUE(cats.AsBoolean(cats.Field("visible"))) << name;
    // Taking the reference creates the entry even if no mark follows, which is how "Import" gets
    // its empty list.
    auto& names = held[name];
    for (marks().First(); !marks().Eof(); marks().Next()) {
      names.push_back(marks().AsString(marks().Field("name")));
    }
  }
  EXPECT_EQ(held,
            (std::map<std::string, std::vector<std::string>>{
                {"Import", {}}, {"a", {"Camp", "Loop"}}, {test::Cp("Озёра 2024"), {"V", "W"}}}));
}

// What an archive brings that is no picture never reaches the icon folder, so
// that the project still opens after the import; a large picture arrives
// scaled down.
TEST_F(MarksImportTest, OnlyIconsThatDecodeAreWrittenAndTheProjectStillOpens) {
  // The fixture's fuel.png is text, not a picture. It has to go, as the folder must end up with
  // large.png alone and the project must open without warnings.
  std::filesystem::remove(project_.IconFolder() / "fuel.png");
  const auto point = [](const std::string& name, const std::string& href) {
    return "<Placemark><name>" + name + "</name><Style><IconStyle><Icon><href>" + href +
           "</href></Icon></IconStyle></Style><Point><coordinates>5,6</coordinates></Point>"
           "</Placemark>";
  };
  test::WriteFile(file("hostile.kmz"),
                  test::Zip({{"doc.kml", "<kml>" + point("text", "x.png") +
                                             point("link", "link.png") + point("huge", "huge.png") +
                                             point("large", "large.png") + "</kml>"},
                             {"x.png", "ssh-rsa AAAA"},
                             {"link.png", "/etc/passwd"},
                             {"huge.png", test::PngHeader(30000, 30000)},
                             {"large.png", test::PngBytes(1000, 500, 0xFF336699)}},
                            "link.png"));
  const TImportSummary summary = project_.Import({file("hostile.kmz")});
  // A bad icon costs a mark only its icon: all four marks are imported.
  EXPECT_EQ(summary.Imported, 4u);
  for (const char* name : {"x.png", "link.png", "huge.png"}) {
    EXPECT_TRUE(test::HasWarning(summary.Warnings, {"hostile.kmz", name, "its marks get no icon"}))
        << name << ": " << testing::PrintToString(summary.Warnings);
  }
  EXPECT_EQ(test::FolderNames(project_.IconFolder()), std::vector<std::string>{"large.png"});
  QImage large;
  ASSERT_TRUE(large.load(QString::fromStdString((project_.IconFolder() / "large.png").string())));
  // The longer side is brought down to 256 and the proportions stay: 1000 x 500 times 0.256 is 256
  // x 128.
  EXPECT_EQ(large.size(), QSize(256, 128));
  EXPECT_EQ(test::DescribeTable(marks()),
            "huge |  |  | 5 6\nlarge |  | large.png | 5 6\nlink |  |  | 5 6\ntext |  |  | 5 6\n");

  // A second project object reads the folder from disk, so this checks the files as written and
  // not what the first one holds in memory.
  MarksProject opened;
  opened.OpenProject(project_.Folder().string());
  EXPECT_TRUE(opened.OpenWarnings().empty()) << testing::PrintToString(opened.OpenWarnings());
  EXPECT_NE(opened.IconImages().Find("large.png"), nullptr);
}

TEST_F(MarksImportTest, ImportingAFileAgainAddsOnlyWhatIsNotThereWhenAsked) {
  test::WriteFile(file("icons.kmz"),
                  test::Zip({{"doc.kml",
                              "<kml><Placemark><name>Hut</name><Style><IconStyle><Icon><href>"
                              "hut.png</href></Icon></IconStyle></Style><Point><coordinates>5,6"
                              "</coordinates></Point></Placemark></kml>"},
                             {"hut.png", test::PngBytes(1, 1, 0xFF008000)}}));
  // Sets the first option alone, which leaves out marks that the category holds already; the other
  // options keep their defaults.
  const TImportOptions skip{true};
  const TImportSummary first = project_.Import({file("a.GPX"), file("icons.kmz")}, {}, skip);
  EXPECT_EQ(first.Imported, 3u);
  EXPECT_EQ(first.AlreadyThere, 0u);
  // With nothing skipped the report has no part in brackets.
  EXPECT_EQ(ImportReportText(first, 2, "Жук"), "Imported 3 marks from 2 files into \"Жук\"");

  // The icon of a mark left out is not written again under another name.
  test::WriteFile(project_.IconFolder() / "hut.png", "another hut");
  // Taken after hut.png was overwritten. The archive's hut.png now differs from the one in the
  // folder, so writing it would need a new name, and that name would show in state().
  const std::string before = state();
  const TImportSummary again = project_.Import({file("a.GPX"), file("icons.kmz")}, {}, skip);
  EXPECT_EQ(again.Imported, 0u);
  EXPECT_EQ(again.AlreadyThere, 3u);
  EXPECT_EQ(again.Warnings, std::vector<std::string>());
  EXPECT_EQ(ImportReportText(again, 2, "Trips"),
            "Imported 0 marks from 2 files into \"Trips\" (3 already there, skipped)");
  EXPECT_EQ(state(), before);

  // Without the option every mark is added again; marks alike within one
  // import are all added.
  const TImportSummary twice = project_.Import({file("a.GPX"), file("a.GPX")}, {}, skip);
  EXPECT_EQ(twice.Imported, 0u);
  EXPECT_EQ(project_.Import({file("a.GPX"), file("a.GPX")}).Imported, 4u);
  // 3 marks from the first import, none from the two that skipped, and 4 from a.GPX read twice
  // without the option.
  EXPECT_EQ(marks().RecordCount(), 7);
}

TEST_F(MarksImportTest, AClosedTableOrABadCategoryIsAnErrorBeforeAnything) {
  std::vector<TImportResult> results(1);
  results[0].Marks.push_back({"n", "", "", {{1, 2}}});
  // No such icon is in the folder, so the folder check at the end shows that none of the three
  // failing calls got as far as writing files.
  results[0].Icons.push_back({"new.png", "bytes"});
  // 2 to the power of 40 is far beyond a 32-bit id. The cast comes before the shift because
  // shifting a plain int that far is undefined.
  EXPECT_THROW(InsertImportedMarks(marks(), std::int64_t(1) << 40, results, project_.IconFolder()),
               Error);
  DataTable closed("CDMarks");
  EXPECT_THROW(InsertImportedMarks(closed, 1, results, project_.IconFolder()), Error);
  DataTable full("CDMarks");
  Datapacket packet;
  packet.fields = MarksFieldDefs();
  packet.autoIncValue = 2147483647;  // room for one more id
  full.Open(std::move(packet));
  // One mark would still fit, with id 2147483647; the second would need an id past the 32-bit
  // range. The change count of 0 shows that the first is not added either.
  results[0].Marks.push_back({"m", "", "", {{3, 4}}});
  EXPECT_THROW(InsertImportedMarks(full, 1, results, project_.IconFolder()), Error);
  EXPECT_EQ(full.ChangeCount(), 0);
  EXPECT_EQ(test::FolderNames(project_.IconFolder()), std::vector<std::string>{"fuel.png"});
  EXPECT_EQ(marks().ChangeCount(), 0);
}

TEST_F(MarksImportTest, IconsGoIntoTheFolderWithoutReplacingOthers) {
  test::WriteFile(project_.IconFolder() / "Camp.png", "camp");
  test::WriteFile(project_.IconFolder() / "park.png", "old park");
  test::WriteFile(project_.IconFolder() / "park_2.png", "another");
  std::vector<TImportResult> results(2);
  // camp.png has the bytes of Camp.png and a name that differs only in case, so mark "a" uses the
  // file already there. The new park.png has other bytes than the old one, and park_2.png is taken
  // as well, so it becomes park_3.png.
  results[0].Icons = {
      {"camp.png", "camp"}, {"park.png", "new park"}, {Utf8ToCp1251("Жук.png"), "bug"}};
  results[0].Marks = {{"a", "", "camp.png", {{1, 1}}},
                      {"b", "", "park.png", {{1, 1}}},
                      {"c", "", Utf8ToCp1251("Жук.png"), {{1, 1}}}};
  // The second file brings the same park.png again, and its mark shares park_3.png instead of
  // getting a park_4.png. No mark names unused.png, so it is not written.
  results[1].Icons = {{"park.png", "new park"}, {"unused.png", "of a skipped mark"}};
  results[1].Marks = {{"d", "", "park.png", {{1, 1}}}};
  EXPECT_EQ(InsertImportedMarks(marks(), 1, results, project_.IconFolder()), 4u);
  EXPECT_EQ(test::FolderNames(project_.IconFolder()),
            (std::vector<std::string>{"Camp.png", "fuel.png", "park.png", "park_2.png",
                                      "park_3.png", "Жук.png"}));
  EXPECT_EQ(test::ReadFile(project_.IconFolder() / "park_3.png"), "new park");
  EXPECT_EQ(test::ReadFile(project_.IconFolder() / "park.png"), "old park");
  // Marks must name the file their icon ended up in, not the name it had in the import: "b" and
  // "d" asked for park.png and hold park_3.png.
  EXPECT_EQ(test::DescribeTable(marks()),
            "a |  | Camp.png | 1 1\nb |  | park_3.png | 1 1\nc |  | Жук.png | 1 1\n"
            "d |  | park_3.png | 1 1\n");
}

}  // namespace
}  // namespace waybook
