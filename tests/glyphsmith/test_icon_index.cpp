// The icon index file as written: golden output, codes, lower-casing,
// search order and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "file_io.h"
#include "glyph_error.h"
#include "icon_index.h"
#include "ini_file.h"
#include "test_support.h"

namespace glyphsmith {
namespace {

// Checks how a folder of PNG names becomes the text of Icons.ini: three fixed sections, then one
// per icon with a lower-cased name and a type code taken from its position. ReindexIcons does this
// on disk, for the MarksIcons folder beside the program folder it is given; the steps for listing,
// sorting, naming and coding are also tested alone. The program folder is passed with a trailing
// slash, since "../MarksIcons" is appended to it directly. This text is the whole index when there
// are no icons, and the start of any other.
constexpr const char* kFixedOnly =
    "[POLYGON]\r\nVisible=True\r\nType=1101b\r\n\r\n"
    "[POLYLINE]\r\nVisible=True\r\nType=10f16\r\n\r\n"
    "[POLYLINE1]\r\nVisible=True\r\nType=10f17\r\n\r\n";

TEST(IconIndex, GoldenFileOfTheFixture) {
  test::TTempDir dir;
  const std::string exeDir = test::MakeFixture(dir.Path());
  ReindexIcons(exeDir);
  const std::string written = test::ReadFile(dir.Path() + "MarksIcons/Icons.ini");
  test::ExpectGolden("Icons.ini", written);
  // Nothing but the index is added to the folder (no temporary file left).
  EXPECT_EQ(test::FolderNames(dir.Path() + "MarksIcons").size(), 16u);
}

// Ties the golden file to the reader: sections keep the order of the file, and a section is found
// whatever the case of its ASCII letters, as "Airport.PNG" shows. The icons count from 0 after the
// three fixed sections, so _under.png, the eleventh, has type 1150a.
TEST(IconIndex, GoldenFileReadsBack) {
  const TIniFile ini = TIniFile::Parse(test::ReadFile(test::GoldenPath("Icons.ini")));
  const std::vector<std::string> expected = {
      "POLYGON",    "POLYLINE",      "POLYLINE1",    "airport.png", "arrow.png",
      "folder.png", "hidden.png",    "keyclash.png", "magenta.png", "nobitmap.png",
      "one.png",    "seventeen.png", "sixteen.png",  "_under.png",  "\xA8\xEB\xEA\xE0.png"};
  EXPECT_EQ(ini.SectionNames(), expected);
  EXPECT_EQ(ini.ReadString("POLYGON", "Type"), "1101b");
  EXPECT_EQ(ini.ReadString("Airport.PNG", "Type"), "11500");
  EXPECT_EQ(ini.ReadString("_under.png", "Type"), "1150a");
  EXPECT_EQ(ini.ReadString("\xA8\xEB\xEA\xE0.png", "Type"), "1150b");
  for (const std::string& section : expected) EXPECT_TRUE(ini.SectionVisible(section)) << section;
}

TEST(IconIndex, EmptyFolderGivesTheThreeFixedSections) {
  EXPECT_EQ(BuildIconIndexText({}), kFixedOnly);
  test::TTempDir dir;
  // The program folder must exist, because the path to the icons goes through it and back by "..".
  test::MakeDirs(dir.Path() + "app");
  test::MakeDirs(dir.Path() + "MarksIcons");
  test::WriteFile(dir.Path() + "MarksIcons/readme.txt", "");
  ReindexIcons(dir.Path() + "app/");
  EXPECT_EQ(test::ReadFile(dir.Path() + "MarksIcons/Icons.ini"), kFixedOnly);
}

TEST(IconIndex, OneSectionExactly) {
  // The name is lower-cased, and the keys and values of an icon section are in lower case too,
  // unlike those of the fixed sections.
  EXPECT_EQ(BuildIconIndexText({"Airport.PNG"}),
            std::string(kFixedOnly) +
                "[airport.png]\r\ndescription=\r\nvisible=true\r\ntype=11500\r\n\r\n");
}

struct TCodeCase {
  long long n;
  const char* code;
};

void PrintTo(const TCodeCase& c, std::ostream* out) { *out << c.n << " -> " << c.code; }

class IconCodeTest : public ::testing::TestWithParam<TCodeCase> {};

TEST_P(IconCodeTest, Code) { EXPECT_EQ(IconTypeCode(GetParam().n), GetParam().code); }

// The code is 0x115 + n / 32 in hex, then n % 32 as two hex digits. For 100 that is 0x118 and 04,
// so "11804". At 32 * 3819 the first part reaches 0x1000 and the code grows to six characters.
INSTANTIATE_TEST_SUITE_P(Codes, IconCodeTest,
                         ::testing::Values(TCodeCase{0, "11500"}, TCodeCase{1, "11501"},
                                           TCodeCase{15, "1150f"}, TCodeCase{31, "1151f"},
                                           TCodeCase{32, "11600"}, TCodeCase{100, "11804"},
                                           TCodeCase{255, "11c1f"}, TCodeCase{256, "11d00"},
                                           TCodeCase{32 * 3818, "fff00"},
                                           TCodeCase{32 * 3819 - 1, "fff1f"},
                                           TCodeCase{32 * 3819, "100000"}));

TEST(IconIndex, ThirtyTwoAndThirtyThreeIcons) {
  std::vector<std::string> names;
  // Starting at 100 keeps the numbers at three digits, so sorting by name leaves them in numeric
  // order and i132.png has index 32.
  for (int i = 0; i < 33; ++i) names.push_back("i" + std::to_string(100 + i) + ".png");
  const std::string with33 = BuildIconIndexText(names);
  EXPECT_NE(with33.find("[i132.png]\r\ndescription=\r\nvisible=true\r\ntype=11600\r\n\r\n"),
            std::string::npos);
  names.pop_back();
  const std::string with32 = BuildIconIndexText(names);
  // Index 31 is the last with the prefix 115, and its section ends the file, blank line included.
  EXPECT_TRUE(with32.ends_with("[i131.png]\r\ndescription=\r\nvisible=true\r\ntype=1151f\r\n\r\n"));
}

TEST(IconIndex, LowerCasingIsAsciiOnly) {
  // "ÄÖ" in Windows-1251 is not a letter pair of ASCII: 0xC0 0xC1 are "АБ".
  const std::string text = BuildIconIndexText({"\xC0\xC1X.PNG"});
  // Lower-casing by Windows-1251 rules would turn 0xC0 0xC1 into 0xE0 0xE1; only the X and the
  // extension may change.
  EXPECT_NE(text.find("[\xC0\xC1x.png]\r\n"), std::string::npos);
  EXPECT_EQ(FileNameToAnsi("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.png"), "\xA8\xEB\xEA\xE0.png");
  EXPECT_EQ(FileNameToAnsi("\xE2\x82\xAC.png"), "\x88.png");          // euro sign
  EXPECT_EQ(FileNameToAnsi("\xE4\xB8\xAD.png"), "\xE4\xB8\xAD.png");  // not in 1251: bytes kept
  EXPECT_EQ(FileNameToAnsi("\xFF\xFE.png"), "\xFF\xFE.png");          // not UTF-8: bytes kept
}

// Printed by its fields: the default printer shows the raw bytes, padding
// included, which valgrind reports as uninitialised.
struct TPatternCase {
  const char* name;
  bool matches;
};

void PrintTo(const TPatternCase& c, std::ostream* out) {
  *out << c.name << (c.matches ? " matches" : " does not match");
}

class PngPatternTest : public ::testing::TestWithParam<TPatternCase> {};

TEST_P(PngPatternTest, Matches) {
  EXPECT_EQ(MatchesPngPattern(GetParam().name), GetParam().matches) << GetParam().name;
}

// The name must end in ".png", in either case. The dot is required, so "apng" fails, while nothing
// needs to stand before it, so ".png" passes.
INSTANTIATE_TEST_SUITE_P(Search, PngPatternTest,
                         ::testing::Values(TPatternCase{"a.png", true}, TPatternCase{"A.PNG", true},
                                           TPatternCase{"a.Png", true}, TPatternCase{".png", true},
                                           TPatternCase{"a.b.png", true},
                                           TPatternCase{"png", false}, TPatternCase{"apng", false},
                                           TPatternCase{"a.png.bak", false},
                                           TPatternCase{"a.pngx", false},
                                           TPatternCase{"a.jpg", false}));

TEST(IconIndex, SearchOrderFoldsAsciiToUpperCase) {
  // As NTFS compares names, letters fold to upper case: "[" (0x5B) and "_" (0x5F)
  // sort after "Z" (0x5A), "." (0x2E) before the digits; a tie goes by bytes.
  std::vector<std::string> names = {"_under.png", "b.png", "Zebra.png", "a.png",  "A1.png",
                                    "[x.png",     "1.png", "ab.png",    "Ab.png", "a.png.png"};
  // The order decides each icon's type code, so a change in the comparison renumbers icons.
  // Folding to lower case instead would put "[" and "_" before the letters, as "a" is 0x61.
  std::sort(names.begin(), names.end(), IconNameLess);
  const std::vector<std::string> expected = {"1.png",  "a.png",     "a.png.png", "A1.png",
                                             "Ab.png", "ab.png",    "b.png",     "Zebra.png",
                                             "[x.png", "_under.png"};
  EXPECT_EQ(names, expected);
}

// An entry counts by its name alone: a folder, a symbolic link and a hidden file are listed if
// they match the pattern.
TEST(IconIndex, ListsFilesFoldersAndHiddenEntries) {
  test::TTempDir dir;
  for (const char* name : {"b.PNG", ".hidden.png", "a.png", "c.txt"})
    test::WriteFile(dir.Path() + name, "");
  test::MakeDirs(dir.Path() + "Folder.png");
  ASSERT_EQ(::symlink("a.png", (dir.Path() + "link.png").c_str()), 0);
  const std::vector<std::string> expected = {".hidden.png", "a.png", "b.PNG", "Folder.png",
                                             "link.png"};
  EXPECT_EQ(ListIconEntries(dir.Path()), expected);
  // A missing folder gives an empty list and no error; ReindexIcons reports it only when the index
  // cannot be created.
  EXPECT_TRUE(ListIconEntries(dir.Path() + "missing/").empty());
}

TEST(IconIndex, ReindexingTwiceWritesIdenticalFilesAndRestoresVisible) {
  test::TTempDir dir;
  const std::string exeDir = test::MakeFixture(dir.Path());
  ReindexIcons(exeDir);
  const std::string first = test::ReadFile(dir.Path() + "MarksIcons/Icons.ini");
  // The index is altered between the two runs, so equal output shows that nothing of the old file
  // is carried over.
  test::WriteFile(dir.Path() + "MarksIcons/Icons.ini", test::EditedIconIndex(first));
  ReindexIcons(exeDir);
  EXPECT_EQ(test::ReadFile(dir.Path() + "MarksIcons/Icons.ini"), first);
}

TEST(IconIndex, MissingIconFolderIsAnErrorAndWritesNothing) {
  test::TTempDir dir;
  test::MakeDirs(dir.Path() + "app");
  try {
    ReindexIcons(dir.Path() + "app/");
    // Reached only if nothing was thrown; an exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "no error";
  } catch (const TGlyphError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file \"" + dir.Path() +
                  "app/../MarksIcons/Icons.ini\". No such file or directory");
  }
  // The icon folder must not be created as a side effect of the failed write.
  EXPECT_FALSE(test::Exists(dir.Path() + "MarksIcons"));
}

TEST(IconIndex, WriteProtectedIndexStaysAsItWas) {
  test::TTempDir dir;
  test::MakeDirs(dir.Path() + "app");
  test::MakeDirs(dir.Path() + "MarksIcons");
  test::WriteFile(dir.Path() + "MarksIcons/x.png", "");
  const std::string path = dir.Path() + "MarksIcons/Icons.ini";
  test::WriteFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Renaming a new file over the old one would succeed despite mode 0444, since a rename depends
  // on the rights of the folder. The refusal has to respect the file's own mode.
  EXPECT_THROW(ReindexIcons(dir.Path() + "app/"), TGlyphError);
  EXPECT_EQ(test::ReadFile(path), "old");
  // Only x.png and the index: a failed write leaves no temporary file either.
  EXPECT_EQ(test::FolderNames(dir.Path() + "MarksIcons").size(), 2u);
}

TEST(IconIndex, FolderInPlaceOfTheIndexIsAnError) {
  test::TTempDir dir;
  test::MakeDirs(dir.Path() + "app");
  // Icons.ini is made as a folder here, so no file can take its place. The count of 1 below shows
  // that the failed attempt is cleaned up.
  test::MakeDirs(dir.Path() + "MarksIcons/Icons.ini");
  EXPECT_THROW(ReindexIcons(dir.Path() + "app/"), TGlyphError);
  EXPECT_EQ(test::FolderNames(dir.Path() + "MarksIcons").size(), 1u);
}

TEST(FileIo, ReplacingWriteKeepsNoTemporaryFile) {
  test::TTempDir dir;
  const std::string path = dir.Path() + "out.txt";
  WriteFileReplacing(path, "one");
  // The second write meets an existing file and must replace its whole content, with the line end
  // kept byte for byte.
  WriteFileReplacing(path, "two\r\n");
  EXPECT_EQ(test::ReadFile(path), "two\r\n");
  EXPECT_EQ(test::FolderNames(dir.Path()), std::vector<std::string>{"out.txt"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Temporary files from mkstemp start as 0600 and keep that mode through a rename, so other users
  // could not read the result unless the mode is widened.
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "the file gets the usual permissions, not 0600";
}

}  // namespace
}  // namespace glyphsmith
