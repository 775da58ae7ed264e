// Reading the icon index file and choosing the type line of an object.

#include "export/type_codes.h"

#include <gtest/gtest.h>

#include "export_fixture.h"

namespace waybook {
namespace {

using namespace std::string_literals;

// Icons.ini as the icon index builder writes it, with one hand-made section
// without a "Type" key.
constexpr std::string_view kIconIndex =
    "[POLYGON]\r\nVisible=True\r\nType=1101b\r\n\r\n"
    "[POLYLINE]\r\nVisible=True\r\nType=10f16\r\n\r\n"
    "[POLYLINE1]\r\nVisible=True\r\nType=10f17\r\n\r\n"
    "[airport.png]\r\ndescription=\r\nvisible=true\r\ntype=11500\r\n\r\n"
    "[\xEC\xF3\xE7\xE5\xE9.png]\r\ndescription=\r\nvisible=true\r\ntype=11501\r\n\r\n"
    "[notype.png]\r\ndescription=\r\nvisible=0\r\n\r\n";

// The cases pin the parsing rules: a byte order mark and NUL bytes are dropped, blanks around
// names, keys and values are trimmed, and only the first '=' splits a line, so Type=x=y gives x=y.
// A repeated section keeps its place but takes the value of the first one with that name in either
// case, so [A] after [a] reports 1, not 9.
TEST(TypeCodesTest, IniSectionsInFileOrderWithTheirTypeValues) {
  const struct {
    // The text with NUL bytes needs the s suffix, or it would end at the first NUL; its literal is
    // split after 10f\0 because \016 would be a single octal escape.
    std::string text;
    std::vector<IniSectionType> sections;
  } cases[] = {
      {"", {}},
      {"[A]\nType=1\n[b]\ntype = 2 \n", {{"A", "1"}, {"b", "2"}}},
      {"[A]\r\nVisible=1\r\n", {{"A", ""}}},
      {"\xEF\xBB\xBF[bom]\nTYPE=3", {{"bom", "3"}}},
      {"; comment\n[ sp ]\n  Type\t=\t4a \n", {{"sp", "4a"}}},
      {"[a]\nType=1\nType=2\n", {{"a", "1"}}},
      {"[a]\nType=1\n[A]\nType=9\n", {{"a", "1"}, {"A", "1"}}},
      {"Type=0\n[a]\nnoequals\nType=x=y\n", {{"a", "x=y"}}},
      {"[empty]\n[x]\nType=\n", {{"empty", ""}, {"x", ""}}},
      {"[a=b]\nType=5\n", {{"a=b", "5"}}},
      {"[n\0ul]\nType=10f\0"
       "16\n[b]\nType=\0\n"s,
       {{"nul", "10f16"}, {"b", ""}}},
  };
  for (const auto& c : cases) {
    const auto sections = ReadIniSectionTypes(c.text);
    // Must stop the test on a mismatch, since the loop below indexes the expected list by the
    // actual size.
    ASSERT_EQ(sections.size(), c.sections.size()) << c.text;
    for (std::size_t i = 0; i < sections.size(); ++i) {
      EXPECT_EQ(sections[i].section, c.sections[i].section) << c.text;
      EXPECT_EQ(sections[i].type, c.sections[i].type) << c.text;
    }
  }
}

TEST(TypeCodesTest, TypeLinesFromTheIconIndex) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "Icons.ini", kIconIndex);
  TTypeCodes codes;
  LoadTypeCodesFromFile(codes, dir.Path() / "Icons.ini");
  const std::vector<std::string> entries = {
      "POLYGON=0x1101b",
      "POLYLINE=0x10f16",
      "POLYLINE1=0x10f17",
      "airport.png=0x11500",
      "\xEC\xF3\xE7\xE5\xE9.png=0x11501",
      "notype.png=0x",
  };
  EXPECT_EQ(codes.Entries(), entries);
  const struct {
    std::string name;
    std::string line;
  } cases[] = {
      {"POLYGON", "Type=0x1101b"},
      {"POLYLINE", "Type=0x10f16"},
      {"airport.png", "Type=0x11500"},
      {"Airport.PNG", "Type=0x11500"},
      {"\xCC\xD3\xC7\xC5\xC9.PNG", "Type=0x11501"},
      {"notype.png", "Type=0x0b00"},  // not "Type=0x", which a map compiler refuses
      {"missing.png", "Type=0x0b00"},
      {"", "Type=0x0b00"},
      {"airport", "Type=0x0b00"},
  };
  // Lookup needs the whole name with its extension but ignores case, also for bytes beyond ASCII:
  // \xCC finds the entry written with \xEC.
  for (const auto& c : cases) EXPECT_EQ(MpTypeLine(codes, c.name), c.line) << c.name;
}

TEST(TypeCodesTest, AMissingIndexFileGivesTheDefaultType) {
  test::TempDir dir;
  TTypeCodes codes;
  // Added first to show that a failed load empties the list instead of keeping old entries.
  codes.Add("airport.png=0x11500");
  LoadTypeCodesFromFile(codes, dir.Path() / "Icons.ini");
  EXPECT_TRUE(codes.Entries().empty());
  EXPECT_EQ(MpTypeLine(codes, "airport.png"), "Type=0x0b00");
  LoadTypeCodesFromFile(codes, dir.Path());  // a folder cannot be read either
  EXPECT_TRUE(codes.Entries().empty());
}

TEST(TypeCodesTest, TheFirstEntryOfANameWins) {
  TTypeCodes codes;
  codes.Add("a.png=0x1");
  codes.Add("A.PNG=0x2");
  // Splits at the first '=', into the name b and the value c=0x3.
  codes.Add("b=c=0x3");
  EXPECT_EQ(MpTypeLine(codes, "a.png"), "Type=0x1");
  EXPECT_EQ(MpTypeLine(codes, "B"), "Type=c=0x3");
}

}  // namespace
}  // namespace waybook
