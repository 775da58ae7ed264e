// The export driver over a fixture project: golden documents of every
// format, scopes, counts, the file name dialog and failures.

#include "export/marks_exporter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "comma_locale.h"
#include "database/datapacket/error.h"
#include "export/kml_writer.h"
#include "export_fixture.h"

namespace waybook {
namespace {

using test::Cp;

// With two hand-made faults: a NUL byte inside the POLYLINE code (dropped
// on reading) and a section of the Cyrillic mark's icon without a "Type" key
// (the default type line).
using namespace std::string_view_literals;
// Runs MarksExporter on a small project in a temporary folder and compares the files it writes
// with golden files or literal text. The fixture writes the tables and the icon index, then opens
// the project; tests move the categories cursor, change the exporter's context or replace the
// index before they export. A pass leaves state on the exporter, such as the count, the used
// icons, the text and the done flag, and tests check that state, the cursors and the folder's
// contents afterwards. The case with no visible category builds its own project.
constexpr std::string_view kIconIndex =
    "[POLYGON]\r\nVisible=True\r\nType=1101b\r\n\r\n"
    "[POLYLINE]\r\nVisible=True\r\nType=10f\0"
    "16\r\n\r\n"
    "[POLYLINE1]\r\nVisible=True\r\nType=10f17\r\n\r\n"
    "[airport.png]\r\ndescription=\r\nvisible=true\r\ntype=11500\r\n\r\n"
    "[park.png]\r\ndescription=\r\nvisible=true\r\ntype=11501\r\n\r\n"
    "[\xEC\xF3\xE7\xE5\xE9.png]\r\ndescription=\r\nvisible=true\r\n\r\n"sv;

// root/app: the tables (and the program's folder in batch runs);
// root/MarksIcons/Icons.ini: the icon index of the project.
class ExporterTest : public testing::Test {
 protected:
  ExporterTest() {
    test::WriteProject(app(), test::StandardCategories(), test::StandardMarks());
    // The index goes beside the app folder, not into it. kIconIndex carries its own length, so the
    // NUL inside it is written too. Its literal is split after that NUL because the digits that
    // follow would otherwise join the escape as octal.
    test::WriteFile(root_.Path() / "MarksIcons" / "Icons.ini", kIconIndex);
    // Opened last, since the tables must be on disk by then.
    project_ = std::make_unique<test::OpenProject>(app(), "/opt/waybook");
  }

  std::filesystem::path app() const { return root_.Path() / "app"; }
  std::filesystem::path out(const std::string& name) const { return root_.Path() / name; }
  MarksExporter& exporter() { return project_->exporter; }
  DataTable& cats() { return project_->cats; }
  DataTable& marks() { return project_->marks; }

  // Moves the categories cursor to the category of that name.
  void GoToCategory(const std::string& name) {
    for (cats().First(); !cats().Eof(); cats().Next()) {
      // Returning here leaves the cursor on the match, which is the category an esCategory export
      // takes.
      if (cats().AsString(cats().Field("name")) == name) return;
    }
    // FAIL leaves only this helper: the calling test goes on, with the cursor past the last
    // category.
    FAIL() << "no category " << name;
  }

  std::string Export(TExportFormat format, TExportScope scope, const std::string& name) {
    const std::filesystem::path file = out(name);
    switch (format) {
      case TExportFormat::efKml:
        exporter().ExportKml(scope, file.string());
        break;
      case TExportFormat::efKmz:
        exporter().ExportKmz(scope, file.string());
        // An archive is no text to compare, so a KMZ export returns an empty string without
        // reading the file.
        return {};
      case TExportFormat::efWpt:
        exporter().ExportWpt(scope, file.string());
        break;
      case TExportFormat::efMp:
        exporter().ExportMp(scope, file.string());
        break;
      case TExportFormat::efGpx:
        exporter().ExportGpx(scope, file.string());
        break;
    }
    return test::ReadFile(file);
  }

  test::TempDir root_;
  // Declared after root_ and so destroyed before it: the project goes before the folder its tables
  // are in.
  std::unique_ptr<test::OpenProject> project_;
};

TEST_F(ExporterTest, VisibleCategoriesInEveryFormat) {
  // The same project gives 9 objects in KML and WPT but 7 in MP and GPX, so the count is of what a
  // format takes, not of the marks in scope.
  const struct {
    TExportFormat format;
    const char* golden;
    int count;
  } cases[] = {
      {TExportFormat::efKml, "visible.kml", 9},
      {TExportFormat::efWpt, "visible.wpt", 9},
      {TExportFormat::efMp, "visible.mp", 7},
      {TExportFormat::efGpx, "visible.gpx", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    test::ExpectGolden(c.golden, Export(c.format, TExportScope::esVisible, c.golden));
    EXPECT_EQ(exporter().ExportCount(), c.count);
    EXPECT_EQ(exporter().ShowExportCount(), "Exported " + std::to_string(c.count) + " objects");
    // Nothing but the outputs is left beside them.
    for (const std::string& name : test::FolderNames(root_.Path())) {
      // Outputs of the earlier cases are still in the folder, so names are matched by prefix
      // instead of against a full list.
      EXPECT_TRUE(name == "MarksIcons" || name == "app" || name.starts_with("visible.")) << name;
    }
  }
}

TEST_F(ExporterTest, NulBytesOfTheHeaderSettingsAreDropped) {
  ExportSettings& settings = exporter().Context().settings;
  // The NULs land inside the default texts, after "www" and after "waybook,". The file step ends a
  // text at its first NUL, so one left in a header would cut off all that follows. The goldens are
  // those of the untouched settings.
  settings.wptSiteLine.insert(3, 1, '\0');
  settings.mpCopyright.insert(8, 1, '\0');
  test::ExpectGolden("visible.wpt", Export(TExportFormat::efWpt, TExportScope::esVisible, "a.wpt"));
  test::ExpectGolden("visible.mp", Export(TExportFormat::efMp, TExportScope::esVisible, "a.mp"));
}

TEST_F(ExporterTest, NumbersIgnoreACommaLocale) {
  test::CommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no comma locale: " << locale.Reason();
  // These are the goldens of the ordinary run, so a single decimal comma in a file shows up.
  test::ExpectGolden("visible.kml", Export(TExportFormat::efKml, TExportScope::esVisible, "a.kml"));
  test::ExpectGolden("visible.wpt", Export(TExportFormat::efWpt, TExportScope::esVisible, "a.wpt"));
  test::ExpectGolden("visible.mp", Export(TExportFormat::efMp, TExportScope::esVisible, "a.mp"));
}

TEST_F(ExporterTest, PassStateAfterAKmlPass) {
  Export(TExportFormat::efKml, TExportScope::esVisible, "a.kml");
  EXPECT_FALSE(exporter().KmzMode());
  // Every visited mark with points adds its icon name, lines and areas too;
  // the first form met of a name stays.
  const std::vector<std::string> icons = {
      "", "../secret.png", "Airport.PNG", "ic\x01on.png", "park.png", Cp("Музей.png")};
  EXPECT_EQ(exporter().UsedIcons(), icons);
  // The cursors stand on the last category and its last mark.
  EXPECT_EQ(cats().AsString(cats().Field("name")), Cp("Города"));
  // RecNo counts from zero, so this is the last record.
  EXPECT_EQ(marks().RecNo(), marks().RecordCount() - 1);
  EXPECT_FALSE(marks().ControlsDisabled());
  // A second pass counts and collects only its own marks.
  GoToCategory("Empty");
  Export(TExportFormat::efKml, TExportScope::esCategory, "b.kml");
  // None of the first pass's nine objects or six icon names may remain.
  EXPECT_EQ(exporter().ExportCount(), 0);
  EXPECT_TRUE(exporter().UsedIcons().empty());
  EXPECT_EQ(exporter().ShowExportCount(), "Exported 0 objects");
}

TEST_F(ExporterTest, KmlIconsAreReferredToByTheirAbsolutePath) {
  // A relative program folder is completed from the current directory, because a relative link
  // would be resolved against the place of the KML file. The icon's name comes from the table in
  // code page 1251 but stands in the link as UTF-8.
  exporter().Context().exeDir = "relative/bin";
  GoToCategory(Cp("Города"));
  const std::string kml = Export(TExportFormat::efKml, TExportScope::esCategory, "r.kml");
  const std::string href =
      "<href>" + std::filesystem::current_path().string() +
      "/relative/bin/MarksIcons/\xD0\x9C\xD1\x83\xD0\xB7\xD0\xB5\xD0\xB9.png</href>";
  EXPECT_NE(kml.find(href), std::string::npos) << kml;
}

TEST_F(ExporterTest, CategoryAndSelectionScopes) {
  GoToCategory(Cp("Города"));
  const std::string header =
      "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nwww.example.com\r\n";
  // The description's comma has become a space, hence the two blanks: commas part the fields of a
  // line, so none may stay inside one.
  const std::string moscow = "-1," + Cp("Москва") + ",55.755814,37.617635,,2,1,5,,65535," +
                             Cp("Столица  «центр»") + ",0,0,0,-777,7,0,17,7,5.0,0,,,\r\n";
  // A line mark is one waypoint at its first point; its other points do not appear.
  const std::string path =
      "-1," + Cp("Путь") + ",55.750000,37.500000,,2,1,5,,65535,,0,0,0,-777,7,0,17,7,5.0,0,,,\r\n";
  EXPECT_EQ(Export(TExportFormat::efWpt, TExportScope::esCategory, "c.wpt"),
            header + moscow + path);
  // The cursor is left on the second of the category's two marks, the last one visited.
  EXPECT_EQ(marks().RecNo(), 1);

  // The selection is visited in the order the grid gives it.
  std::vector<DataTable::Bookmark> selection;
  marks().Last();
  // The last record is bookmarked before the first, so the expected file has the two marks in the
  // reverse of table order.
  selection.push_back(marks().GetBookmark());
  marks().First();
  selection.push_back(marks().GetBookmark());
  // The list is captured by reference, so clearing it further down changes what the exporter is
  // given without setting the hook again.
  exporter().Context().selectedMarks = [&] { return selection; };
  EXPECT_EQ(Export(TExportFormat::efWpt, TExportScope::esSelected, "s.wpt"),
            header + path + moscow);
  EXPECT_EQ(marks().RecNo(), 0);

  selection.clear();
  EXPECT_EQ(Export(TExportFormat::efWpt, TExportScope::esSelected, "n.wpt"), header);
  EXPECT_EQ(exporter().ExportCount(), 0);
}

TEST_F(ExporterTest, AScopeWithoutObjectsGivesTheFrameAlone) {
  // A category without marks leaves only what each format writes before and after its objects.
  GoToCategory("Empty");
  const struct {
    TExportFormat format;
    const char* file;
    std::string text;
  } cases[] = {
      {TExportFormat::efKml, "e.kml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
       "<kml xmlns=\"http://earth.google.com/kml/2.0\">\r\n<Document>\r\n</Document>\r\n"
       "</kml>\r\n"},
      {TExportFormat::efWpt, "e.wpt",
       "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nwww.example.com\r\n"},
      {TExportFormat::efMp, "e.mp",
       "[IMG ID]\r\nID=00402377\r\nName=Tarn.Marks\r\nCopyright=waybook,2026\r\n"
       "LblCoding=9\r\nCodePage=1251\r\nLevels=2\r\nLevel0=22\r\nLevel1=21\r\n"
       "Transparent=Y\r\nPreprocess=F\r\nPOIIndex=N\r\nTreSize=511\r\nRgnLimit=1024\r\n"
       "[END-IMG ID]\r\n\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Export(c.format, TExportScope::esCategory, c.file), c.text) << c.file;
    EXPECT_EQ(exporter().ShowExportCount(), "Exported 0 objects");
  }
  // The settings fill the header lines they stand for.
  exporter().Context().settings = {"maps.example.org", "Someone,1999"};
  EXPECT_EQ(Export(TExportFormat::efWpt, TExportScope::esCategory, "f.wpt"),
            "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\n"
            "maps.example.org\r\n");
  EXPECT_NE(Export(TExportFormat::efMp, TExportScope::esCategory, "f.mp")
                .find("\r\nCopyright=Someone,1999\r\n"),
            std::string::npos);
}

TEST(ExporterNoVisibleCategoryTest, VisibleScopeWritesNoObjects) {
  test::TempDir dir;
  std::vector<test::FixtureCategory> cats = test::StandardCategories();
  // The marks stay in the tables and only the categories' flags change, so the zero count comes
  // from visibility alone.
  for (auto& cat : cats) cat.visible = false;
  test::WriteProject(dir.Path(), cats, test::StandardMarks());
  test::OpenProject project(dir.Path(), dir.Path());
  const auto file = dir.Path() / "none.wpt";
  project.exporter.ExportWpt(TExportScope::esVisible, file.string());
  EXPECT_EQ(test::ReadFile(file),
            "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nwww.example.com\r\n");
  EXPECT_EQ(project.exporter.ShowExportCount(), "Exported 0 objects");
  project.exporter.ExportKmz(TExportScope::esVisible, (dir.Path() / "none.kmz").string());
  EXPECT_EQ(project.exporter.ExportCount(), 0);
  EXPECT_TRUE(project.exporter.UsedIcons().empty());
}

TEST_F(ExporterTest, TheDialogIsAskedOnlyForAnEmptyName) {
  std::vector<TExportFormat> asked;
  std::string answer;
  // The hook reads answer at the moment of the call: empty stands for a cancelled dialog, and the
  // name set further down for a choice.
  exporter().Context().askExportFileName = [&](TExportFormat format) {
    asked.push_back(format);
    return answer;
  };
  Export(TExportFormat::efWpt, TExportScope::esVisible, "first.wpt");
  EXPECT_TRUE(asked.empty());
  // A separate copy, to hold the text as it is now against what the exporter reports after the
  // cancelled calls.
  const std::string firstText(exporter().ExportText());

  // Cancelled: no pass, no file, no report; the last pass's state stays.
  exporter().ExportMp(TExportScope::esVisible, "");
  exporter().ExportKml(TExportScope::esVisible, "");
  exporter().ExportKmz(TExportScope::esVisible, "");
  exporter().ExportWpt(TExportScope::esVisible, "");
  EXPECT_EQ(asked, (std::vector<TExportFormat>{TExportFormat::efMp, TExportFormat::efKml,
                                               TExportFormat::efKmz, TExportFormat::efWpt}));
  EXPECT_FALSE(exporter().ExportDone());
  // A cancelled call has nothing to report, hence no value here, while ExportCount still gives the
  // 9 of the WPT pass.
  EXPECT_EQ(exporter().ShowExportCount(), std::nullopt);
  EXPECT_EQ(exporter().ExportText(), firstText);
  EXPECT_EQ(exporter().ExportCount(), 9);
  EXPECT_EQ(test::FolderNames(root_.Path()),
            (std::vector<std::string>{"MarksIcons", "app", "first.wpt"}));

  answer = out("chosen.mp").string();
  exporter().ExportMp(TExportScope::esVisible, "");
  EXPECT_TRUE(exporter().ExportDone());
  test::ExpectGolden("visible.mp", test::ReadFile(answer));
}

TEST_F(ExporterTest, TypeCodesAreReadAtEveryExport) {
  const std::string first = Export(TExportFormat::efMp, TExportScope::esVisible, "1.mp");
  EXPECT_NE(first.find("Type=0x11500"), std::string::npos);
  // The new index has no POLYLINE section, so the line falls back to 0x0b00, while the polygon and
  // the airport icon take the new codes. In the expected pairs latitude comes first, and the
  // polygon repeats its first point at the end.
  test::WriteFile(root_.Path() / "MarksIcons" / "Icons.ini",
                  "[airport.png]\r\ntype=11c1f\r\n[POLYGON]\r\nType=1\r\n");
  const std::string second = Export(TExportFormat::efMp, TExportScope::esVisible, "2.mp");
  EXPECT_EQ(second.find("Type=0x11500"), std::string::npos);
  EXPECT_NE(second.find("Type=0x11c1f"), std::string::npos);
  EXPECT_NE(second.find("[POLYGON]\r\nData0=(20.000000,10.000000),(20.000000,11.000000),"
                        "(21.000000,11.000000),(20.000000,10.000000)\r\nType=0x1\r\n"),
            std::string::npos);
  EXPECT_NE(second.find("[POLYLINE]\r\nData0=(50.250000,30.500000),(50.750000,31.000000)\r\n"
                        "Type=0x0b00\r\nLabel= Camp \r\n"),
            std::string::npos);
  std::filesystem::remove(root_.Path() / "MarksIcons" / "Icons.ini");
  const std::string third = Export(TExportFormat::efMp, TExportScope::esVisible, "3.mp");
  // The searched text is a prefix of 0x11500, 0x11c1f and 0x1 alike, so one search shows that none
  // of these earlier codes is left once the index is gone.
  EXPECT_EQ(third.find("Type=0x1"), std::string::npos);
  EXPECT_EQ(exporter().TypeCodes().Entries().size(), 0u);
}

TEST_F(ExporterTest, AnExistingFileIsReplacedWhole) {
  test::WriteFile(out("x.wpt"), std::string(100000, 'x'));
  GoToCategory("Empty");
  // 76 bytes is the bare WPT header, with lines of 39, 8, 12 and 17 bytes. More would mean that
  // some of the 100,000 old bytes were left.
  EXPECT_EQ(Export(TExportFormat::efWpt, TExportScope::esCategory, "x.wpt").size(), 76u);
  EXPECT_EQ(test::FolderNames(root_.Path()),
            (std::vector<std::string>{"MarksIcons", "app", "x.wpt"}));
}

TEST_F(ExporterTest, FailuresNameTheFileAndLeaveNothingBehind) {
  // The folder does not exist, and the attempt must not create it.
  const std::filesystem::path target = root_.Path() / "missing" / "out.wpt";
  try {
    exporter().ExportWpt(TExportScope::esVisible, target.string());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(marks().ControlsDisabled());
  EXPECT_EQ(test::FolderNames(root_.Path()), (std::vector<std::string>{"MarksIcons", "app"}));
}

TEST_F(ExporterTest, AnIconIndexThatIsNotARegularFileStopsTheMapExport) {
  // Reading a FIFO without a writer would block and /dev/zero never ends, so the exporter has to
  // refuse both before it reads the index, and before it creates the map file.
  const std::filesystem::path index = exporter().IconIndexFile();
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(index.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", index); }},
  };
  for (const auto& c : cases) {
    // Clears the way for the next kind: first the fixture's own index, then the FIFO.
    std::filesystem::remove(index);
    c.make();
    try {
      exporter().ExportMp(TExportScope::esVisible, out("special.mp").string());
      ADD_FAILURE() << c.what << ": exported";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("'" + index.string() + "': it is not a regular file"),
                std::string::npos)
          << c.what << ": " << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(out("special.mp"))) << c.what;
  }
}

TEST_F(ExporterTest, ClosedTables) {
  marks().Close();
  cats().Close();
  for (const auto scope : {TExportScope::esVisible, TExportScope::esCategory}) {
    try {
      exporter().ExportKml(scope, out("closed.kml").string());
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(kClosedDataset), std::string::npos) << e.what();
    }
    // True although the export failed; false is what a cancelled dialog leaves.
    EXPECT_TRUE(exporter().ExportDone());
    EXPECT_FALSE(marks().ControlsDisabled());
    EXPECT_FALSE(std::filesystem::exists(out("closed.kml")));
  }
  // No project, no selection: a document without objects.
  EXPECT_EQ(Export(TExportFormat::efWpt, TExportScope::esSelected, "sel.wpt"),
            "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nwww.example.com\r\n");
}

}  // namespace
}  // namespace waybook
