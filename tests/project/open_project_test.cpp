// Opening a project: the directory, the caption, the icons and the tables.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/datapacket/error.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "png_bytes.h"
#include "project_files.h"

namespace waybook {
namespace {

using project_test::TempDir;

// Keeps the order of IconImages, so comparing the result checks the sorting as well as the names.
std::vector<std::string> iconNames(const MarksProject& project) {
  std::vector<std::string> names;
  for (const auto& icon : project.IconImages()) names.push_back(icon.name);
  return names;
}

// Walks the table's own cursor and leaves it at the end. A test that still needs the current row
// must read it before calling this.
std::vector<std::string> presentedMarkNames(DataTable& marks) {
  std::vector<std::string> names;
  const std::size_t name = marks.Field("name");
  for (marks.First(); !marks.Eof(); marks.Next()) names.push_back(marks.AsString(name));
  return names;
}

TEST(ProjectDirTest, EveryFormOfAPathGivesOneAbsoluteDirWithOneSeparator) {
  TempDir temp;
  std::filesystem::create_directories(temp.path() / "maps");
  // temp.dir() already ends in a separator, so names are appended to it directly.
  const std::string expected = temp.dir() + "maps/";
  // The relative forms are resolved against the current directory, so it has to be the temporary
  // folder while they are checked.
  project_test::CurrentDir inside(temp.path());
  const std::string forms[] = {
      temp.dir() + "maps",
      temp.dir() + "maps/",
      temp.dir() + "maps//",
      temp.dir() + "./maps",
      "maps",
      "maps/",
      "./maps",
      "maps/../maps/.",
  };
  // The forms mix missing, single and doubled end separators with "." and ".." steps.
  // "maps/../maps/." for instance goes in, out and in again, and must still come out as the one
  // expected text, because directories are compared as strings elsewhere in these tests.
  for (const auto& form : forms) EXPECT_EQ(ProjectDirFromPath(form), expected) << form;
  EXPECT_EQ(ProjectDirFromPath("."), temp.dir());
}

TEST(OpenProjectTest, OpensBothTablesAndStandsOnTheFirstCategory) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject project;
  // Before the first open there is a neutral caption and no directory; both are checked here so
  // that the values after the open are known to come from it.
  EXPECT_EQ(project.Caption(), "Edit Marks");
  EXPECT_TRUE(project.ProjectDir().empty());

  project.OpenProject(temp.path().string());

  EXPECT_EQ(project.ProjectDir(), temp.dir());
  EXPECT_EQ(project.Caption(), "Project :" + temp.dir());
  EXPECT_TRUE(project.IconImages().Empty());  // no icon folder: no icons, no error
  ASSERT_TRUE(project.CDCats().Active());
  ASSERT_TRUE(project.CDMarks().Active());
  // Categories in name order: "Churches" (id 1) before "Roads" (id 3).
  EXPECT_EQ(project.CDCats().AsString(project.CDCats().Field("name")), "Churches");
  EXPECT_EQ(presentedMarkNames(project.CDMarks()), std::vector<std::string>{"Chapel"});
  // Opening moves the cursors and fills the tables, but none of that may count as an edit.
  EXPECT_FALSE(project.HasUnsavedChanges());
}

// Covers three rules: which names count as icons, the order they are kept in, and how a lookup
// matches. The files are written in an order other than the expected one, so the result cannot
// simply echo the order of creation.
TEST(OpenProjectTest, ListsPngIconsInFolderOrderAndFindsThemWithoutRegardToCase) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const auto icons = temp.path() / "MarksIcons";
  std::filesystem::create_directories(icons);
  // Listed as the Windows file system lists them: ASCII letters compared as
  // upper case, so "_" (0x5F) follows the letters and "." precedes them.
  project_test::WritePng(icons / "b.png", 2, 3, 0xFF0000FF);
  // The extension is matched without regard to case as well. In the sort "A" is 0x41 and "b"
  // counts as "B", 0x42, which puts both before "_" at 0x5F. Compared as plain bytes, "b" would be
  // 0x62 and come after "_".
  project_test::WritePng(icons / "A.PNG", 4, 4, 0xFF00FF00);
  project_test::WritePng(icons / "_c.png", 1, 1, 0xFFFF0000);
  // A leading dot does not hide a file from the list, and "." (0x2E) sorts it first.
  project_test::WritePng(icons / ".hidden.Png", 5, 5, 0xFFFFFFFF);
  // The next three entries must be left out: one with another extension, one with ".png" in the
  // middle of its name but not at the end, and a folder.
  project_test::WriteBytes(icons / "notes.txt", "not an icon");
  project_test::WriteBytes(icons / "x.png.bak", "not an icon");
  std::filesystem::create_directories(icons / "sub");

  MarksProject project;
  project.OpenProject(temp.path().string());

  EXPECT_EQ(iconNames(project),
            (std::vector<std::string>{".hidden.Png", "A.PNG", "b.png", "_c.png"}));
  // Each icon was written with a width of its own, so the width alone tells which image a lookup
  // returned. "c.png" must not be found through "_c.png": the whole name has to match.
  const struct {
    const char* name;
    int width;  // 0: not found
  } lookups[] = {{"a.png", 4}, {"B.PNG", 2}, {"_C.png", 1}, {"c.png", 0}, {"notes.txt", 0}};
  for (const auto& lookup : lookups) {
    const QImage* image = project.IconImages().Find(lookup.name);
    if (lookup.width == 0) {
      EXPECT_EQ(image, nullptr) << lookup.name;
    } else {
      // Stops the test on a null image, which the next line would otherwise dereference.
      ASSERT_NE(image, nullptr) << lookup.name;
      EXPECT_EQ(image->width(), lookup.width) << lookup.name;
    }
  }
}

TEST(OpenProjectTest, CyrillicIconNamesAreKeptInTheTablesCodePage) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  std::filesystem::create_directories(temp.path() / "MarksIcons");
  // The name on disk is UTF-8, two bytes a letter, while the kept name has one byte a letter: D0
  // 94 becomes C4, D0 BE becomes EE and D0 BC becomes EC.
  project_test::WritePng(temp.path() / "MarksIcons" / "\xD0\x94\xD0\xBE\xD0\xBC.png", 1, 1,
                         0xFF000000);

  MarksProject project;
  project.OpenProject(temp.path().string());

  // "Дом.png" in Windows-1251, found by "ДОМ.png" and "дом.PNG".
  ASSERT_EQ(iconNames(project), std::vector<std::string>{"\xC4\xEE\xEC.png"});
  // Upper and lower case of these letters lie 0x20 apart in Windows-1251 (CE and EE, C4 and E4). A
  // comparison that folds ASCII letters only would miss both lookups.
  EXPECT_NE(project.IconImages().Find("\xC4\xCE\xCC.png"), nullptr);
  EXPECT_NE(project.IconImages().Find("\xE4\xEE\xEC.PNG"), nullptr);
}

// The first project has more icons than the second and an edit pending, so anything carried over
// would show in the names, the marks or the unsaved state.
TEST(OpenProjectTest, ASecondProjectReplacesTheIconsAndTablesOfTheFirst) {
  TempDir first, second;
  project_test::WriteSampleProject(first.path());
  std::filesystem::create_directories(first.path() / "MarksIcons");
  project_test::WritePng(first.path() / "MarksIcons" / "one.png", 1, 1, 0xFF000000);
  project_test::WritePng(first.path() / "MarksIcons" / "two.png", 1, 1, 0xFF000000);
  project_test::WriteProject(second.path(), project_test::CategoriesXml({{1, "Only"}}, 2),
                             project_test::MarksXml({{1, "Solo", 1}}, 2));
  std::filesystem::create_directories(second.path() / "MarksIcons");
  project_test::WritePng(second.path() / "MarksIcons" / "three.png", 1, 1, 0xFF000000);

  MarksProject project;
  project.OpenProject(first.path().string());
  // The edit has to be posted to become a pending change. The assertion after it makes sure there
  // is something to drop, without which the last check would prove nothing.
  project.CDMarks().Edit();
  project.CDMarks().SetAsString(project.CDMarks().Field("name"), "edited");
  project.CDMarks().Post();
  ASSERT_TRUE(project.HasUnsavedChanges());

  project.OpenProject(second.dir());

  EXPECT_EQ(iconNames(project), std::vector<std::string>{"three.png"});
  EXPECT_EQ(project.ProjectDir(), second.dir());
  EXPECT_EQ(presentedMarkNames(project.CDMarks()), std::vector<std::string>{"Solo"});
  EXPECT_FALSE(project.HasUnsavedChanges());  // the first project's edits are dropped
}

// One file that is no icon must not keep the project shut: it is passed
// over with a warning naming it, the other icons and the tables are read.
TEST(OpenProjectTest, AnIconThatCannotBeLoadedIsPassedOverWithAWarning) {
  // Each case makes one bad "b.png" in its own way. A reader that opened the FIFO without looking
  // at its type would wait for a writer, and one that read from /dev/zero would never reach an
  // end, so these two also show that the type is looked at first.
  const struct {
    const char* what;
    // Returns void because gtest's ASSERT macros leave the function with a plain return. A failed
    // ASSERT in a case therefore ends only that lambda, not the test.
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  } cases[] = {
      {"text named like a PNG",
       [](const auto& file) { project_test::WriteBytes(file, "GIF89a not a png"); },
       "not a PNG image"},
      {"a PNG cut short",
       [](const auto& file) {
         // The signature takes 8 bytes and the IHDR chunk 25, so a cut at 40 leaves a whole, valid
         // header and 7 bytes of what follows. The file passes for a PNG until its image data is
         // read.
         project_test::WritePng(file, 8, 8, 0xFF00FF00);
         std::filesystem::resize_file(file, 40);
       },
       ""},
      {"30000 x 30000 pixels",
       [](const auto& file) { project_test::WriteBytes(file, test::PngHeader(30000, 30000)); },
       "30000 x 30000 pixels"},
      {"a FIFO", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       "it is not a regular file"},
      {"a link to /dev/zero",
       [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); },
       "it is not a regular file"},
      {"a folder", [](const auto& file) { std::filesystem::create_directory(file); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    project_test::WriteSampleProject(temp.path());
    const auto icons = temp.path() / "MarksIcons";
    std::filesystem::create_directories(icons);
    // The good icons sort on either side of the bad one, so finding "c.png" shows that the reading
    // went on after the failure.
    project_test::WritePng(icons / "a.png", 1, 1, 0xFF000000);
    c.make(icons / "b.png");
    project_test::WritePng(icons / "c.png", 1, 1, 0xFF000000);

    MarksProject project;
    project.OpenProject(temp.path().string());

    EXPECT_EQ(iconNames(project), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(project.IconImages().Find("b.png"), nullptr);
    // Must be exactly one, since the next line takes the first element and the good icons may not
    // add warnings of their own.
    ASSERT_EQ(project.OpenWarnings().size(), 1u);
    const std::string& warning = project.OpenWarnings()[0];
    EXPECT_NE(warning.find("'" + temp.dir() + "MarksIcons/b.png'"), std::string::npos) << warning;
    EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
    EXPECT_TRUE(project.CDMarks().Active());
    EXPECT_EQ(presentedMarkNames(project.CDMarks()), std::vector<std::string>{"Chapel"});
  }
}

// Icons are kept at most 256 pixels on a side, their aspect kept; the
// warnings of one open do not outlive the next.
TEST(OpenProjectTest, LargeIconsAreScaledDownWhenLoaded) {
  TempDir first, second;
  project_test::WriteSampleProject(first.path());
  std::filesystem::create_directories(first.path() / "MarksIcons");
  // The longer side is brought to 256 and the other follows: 1024 x 512 is divided by 4 to give
  // 256 x 128. For 100 x 600 the width would be 100 * 256 / 600 = 42.67, and the expected 42 shows
  // that the fraction is cut off, not rounded. An icon exactly 256 wide is at the limit and keeps
  // its size.
  project_test::WritePng(first.path() / "MarksIcons" / "wide.png", 1024, 512, 0xFF0000FF);
  project_test::WritePng(first.path() / "MarksIcons" / "tall.png", 100, 600, 0xFF00FF00);
  project_test::WritePng(first.path() / "MarksIcons" / "small.png", 256, 20, 0xFFFF0000);
  // Gives the first open a warning, so that the empty list after the second open means something
  // was cleared.
  project_test::WriteBytes(first.path() / "MarksIcons" / "bad.png", "x");
  project_test::WriteSampleProject(second.path());

  MarksProject project;
  project.OpenProject(first.path().string());
  EXPECT_EQ(project.OpenWarnings().size(), 1u);
  const struct {
    const char* name;
    QSize size;
    QRgb pixel;
  } expected[] = {{"wide.png", {256, 128}, 0xFF0000FF},
                  {"tall.png", {42, 256}, 0xFF00FF00},
                  {"small.png", {256, 20}, 0xFFFF0000}};
  for (const auto& e : expected) {
    const QImage* image = project.IconImages().Find(e.name);
    ASSERT_NE(image, nullptr) << e.name;
    EXPECT_EQ(image->size(), e.size) << e.name;
    // Read at the centre, away from the edges, where scaling could blend in something else. The
    // value is 0xAARRGGBB, so swapped red and blue would show too.
    EXPECT_EQ(image->pixel(image->width() / 2, image->height() / 2), e.pixel) << e.name;
  }

  project.OpenProject(second.path().string());
  EXPECT_TRUE(project.OpenWarnings().empty());
}

// An open that fails at any table leaves the project that was open (its
// directory, caption, tables with their pending changes and icons) as it was.
TEST(OpenProjectTest, AFailedOpenLeavesTheProjectOpenBeforeWithItsChanges) {
  // The failures come at different depths. Without a marks file, or with one lacking its fields,
  // the error names the marks table; with both files gone it names the categories, so that table
  // is the first to be reported. A null file means the message is not checked for a path.
  const struct {
    const char* what;
    void (*spoil)(const std::filesystem::path& dir);
    const char* table;  // the table the message names
    const char* file;
  } cases[] = {
      {"no marks file",
       [](const std::filesystem::path& d) { std::filesystem::remove(d / kMarksFile); },
       "CDMarks: ", kMarksFile},
      {"no categories file",
       [](const std::filesystem::path& d) { std::filesystem::remove(d / kCategoriesFile); },
       "CDCats: ", kCategoriesFile},
      {"no tables at all",
       [](const std::filesystem::path& d) {
         std::filesystem::remove(d / kCategoriesFile);
         std::filesystem::remove(d / kMarksFile);
       },
       "CDCats: ", kCategoriesFile},
      {"marks without their fields",
       [](const std::filesystem::path& d) {
         // A categories table under the marks file's name is well formed, so the open fails on the
         // missing fields and not on the reading of the file.
         project_test::WriteBytes(d / kMarksFile, project_test::CategoriesXml({{1, "x"}}, 2));
       },
       "CDMarks: ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir first, second;
    project_test::WriteSampleProject(first.path());
    std::filesystem::create_directories(first.path() / "MarksIcons");
    project_test::WritePng(first.path() / "MarksIcons" / "one.png", 1, 1, 0xFF000000);
    project_test::WriteSampleProject(second.path());
    std::filesystem::create_directories(second.path() / "MarksIcons");
    // The second project has an icon of another name, so icons taken over before the failure would
    // show up in the list below.
    project_test::WritePng(second.path() / "MarksIcons" / "two.png", 1, 1, 0xFF000000);
    c.spoil(second.path());

    MarksProject project;
    project.OpenProject(first.dir());
    // This reference is used again after the failed open, so the table it refers to must still be
    // the project's own and hold the edit.
    DataTable& marks = project.CDMarks();
    marks.Edit();
    marks.SetAsString(marks.Field("name"), "edited");
    marks.Post();
    try {
      project.OpenProject(second.dir());
      // Reached only when no exception was thrown; FAIL also leaves the test, so the checks below
      // do not run on a project that was replaced.
      FAIL() << "the open went on";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with(c.table)) << message;
      if (c.file) {
        EXPECT_NE(message.find(second.dir() + c.file), std::string::npos) << message;
      }
    }
    EXPECT_EQ(project.ProjectDir(), first.dir());
    EXPECT_EQ(project.Caption(), "Project :" + first.dir());
    EXPECT_EQ(iconNames(project), std::vector<std::string>{"one.png"});
    ASSERT_TRUE(project.CDCats().Active());
    ASSERT_TRUE(marks.Active());
    // The source files matter as much as the rows: had they moved to the second project, a later
    // save would write the first project's data there.
    EXPECT_EQ(project.CDCats().SourceFile(), first.path() / kCategoriesFile);
    EXPECT_EQ(marks.SourceFile(), first.path() / kMarksFile);
    EXPECT_TRUE(project.HasUnsavedChanges());
    // Read at the cursor without moving it, so this also shows that the edited row is still the
    // current one.
    EXPECT_EQ(marks.AsString(marks.Field("name")), "edited");
    // And the window can still save its changes where they came from.
    project.SaveProject();
    // A separate object reads the files from disk again, which shows that the saved project opens
    // and brings no pending changes with it.
    MarksProject reopened;
    reopened.OpenProject(first.dir());
    EXPECT_FALSE(reopened.HasUnsavedChanges());
  }
}

}  // namespace
}  // namespace waybook
