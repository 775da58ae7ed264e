// The reading rules of Icons.ini as tables of cases.
#include <gtest/gtest.h>

#include "glyph_error.h"
#include "ini_file.h"
#include "test_support.h"

namespace glyphsmith {
namespace {

using namespace std::string_literals;

// Cases are printed by their fields: the default printer shows the raw bytes,
// padding included, which valgrind reports as uninitialised.
struct TReadCase {
  // Printed as the case's value and added to each failure message, so it should tell the cases
  // apart.
  const char* what;
  // A std::string and not a char pointer, because one case holds NUL bytes, at which a C string
  // would end.
  std::string text;
  // Expected names in file order, spelled as the first header spells them: "[S]" after "[s]" adds
  // nothing.
  std::vector<std::string> sections;
  // section, key, expected value
  std::vector<std::tuple<const char*, const char*, const char*>> values;
};

// gtest finds this function by argument-dependent lookup, so it has to stay in the namespace of
// TReadCase.
void PrintTo(const TReadCase& c, std::ostream* out) { *out << c.what; }

class IniReadTest : public ::testing::TestWithParam<TReadCase> {};

// The section names are compared as a whole list, so a wrong order, an extra name or a missing one
// fails. The values are then looked up one at a time, and a wrong one does not stop the rest.
TEST_P(IniReadTest, SectionsAndValues) {
  const TReadCase& c = GetParam();
  const TIniFile ini = TIniFile::Parse(c.text);
  EXPECT_EQ(ini.SectionNames(), c.sections) << c.what;
  for (const auto& [section, key, value] : c.values) {
    // An empty value and an absent key both read as "", so ReadString alone cannot tell the two
    // apart.
    EXPECT_EQ(ini.ReadString(section, key), value) << c.what << ": [" << section << "] " << key;
  }
}

// In the lone CR case "Type=1 \r2" becomes the lines "Type=1 " and "2": the first gives "1" once
// its blank is cut, the second has no '=' and is dropped. In the NUL case the literal is split
// after "\0", because "\016" would be read as one octal escape, and the s suffix keeps the bytes
// after the first NUL. In the repeated-section case Type stays "1" from "[s]", while Visible, new
// in "[S]", is added to the same section.
INSTANTIATE_TEST_SUITE_P(
    ReadingRules, IniReadTest,
    ::testing::Values(TReadCase{"file order, CR LF, a section without keys included",
                                "[b]\r\nType=1\r\n\r\n[empty]\r\n\r\n[a]\r\nType=2\r\n",
                                {"b", "empty", "a"},
                                {{"b", "Type", "1"}, {"a", "Type", "2"}, {"empty", "Type", ""}}},
                      TReadCase{"keys and section names without regard to case",
                                "[airport.png]\r\ndescription=\r\nvisible=true\r\ntype=11500\r\n",
                                {"airport.png"},
                                {{"airport.png", "Type", "11500"},
                                 {"AIRPORT.PNG", "TYPE", "11500"},
                                 {"Airport.Png", "Visible", "true"},
                                 {"airport.png", "Description", ""}}},
                      TReadCase{"values without surrounding blanks and tabs",
                                "[s]\r\nType =  10f16 \t\r\n  Visible\t=\t0  \r\n",
                                {"s"},
                                {{"s", "Type", "10f16"}, {"s", "Visible", "0"}}},
                      TReadCase{"the value is everything after the first '='",
                                "[s]\r\nType=a=b\r\n",
                                {"s"},
                                {{"s", "Type", "a=b"}}},
                      TReadCase{"missing key and missing section read as empty text",
                                "[s]\r\nVisible=True\r\n",
                                {"s"},
                                {{"s", "Type", ""}, {"t", "Type", ""}}},
                      TReadCase{"LF line ends and a last line without an end",
                                "[s]\nType=1\n[t]\nType=2",
                                {"s", "t"},
                                {{"s", "Type", "1"}, {"t", "Type", "2"}}},
                      TReadCase{"a lone CR ends a line too",
                                "[s]\rType=1 \r2\r\n[t]\r\n",
                                {"s", "t"},
                                {{"s", "Type", "1"}}},
                      TReadCase{"comments, lines without '=' and lines before the first section",
                                "Type=0\r\n; comment\r\n[s]\r\n;Type=9\r\njunk\r\nType=3\r\n",
                                {"s"},
                                {{"s", "Type", "3"}}},
                      TReadCase{"blanks around the header and its name; text after ']'",
                                "  [ s ]  \r\nType=1\r\n[t] tail\r\nType=2\r\n",
                                {"s", "t"},
                                {{"s", "Type", "1"}, {"t", "Type", "2"}}},
                      TReadCase{"a repeated section is listed once; the first key counts",
                                "[s]\r\nType=1\r\n[t]\r\n[S]\r\nType=2\r\nVisible=0\r\n",
                                {"s", "t"},
                                {{"s", "Type", "1"}, {"s", "Visible", "0"}}},
                      TReadCase{"non-ASCII bytes kept as they are",
                                "[\xA8\xEB\xEA\xE0.png]\r\ntype=1150b\r\n",
                                {"\xA8\xEB\xEA\xE0.png"},
                                {{"\xA8\xEB\xEA\xE0.png", "Type", "1150b"}}},
                      TReadCase{"NUL bytes are dropped, in names and in values",
                                "[a\0b.png]\r\nType=10f\0"
                                "16\r\nVisible=\0"
                                "0\r\n"s,
                                {"ab.png"},
                                {{"ab.png", "Type", "10f16"}, {"ab.png", "Visible", "0"}}},
                      TReadCase{"empty text", "", {}, {}}));

struct TVisibleCase {
  const char* value;
  bool visible;
};

// The quotes keep the empty value and " 0 " readable in the printed case.
void PrintTo(const TVisibleCase& c, std::ostream* out) {
  *out << '"' << c.value << (c.visible ? "\" visible" : "\" hidden");
}

class VisibleRuleTest : public ::testing::TestWithParam<TVisibleCase> {};

// A value hides its section only when the whole text reads as the integer zero. A text that is no
// integer leaves the section visible, the word "False" included.
TEST_P(VisibleRuleTest, IntegerRule) {
  EXPECT_EQ(IsVisibleValue(GetParam().value), GetParam().visible)
      << "\"" << GetParam().value << "\"";
}

// Sign, hex prefix, extra zeros and outer blanks do not matter: "-0", "0X00" and " 0 " are zero
// and hide. "0x" has no digits, "0 0", "0.0" and "0a" go on after the zero, and 99999999999 is out
// of range, so these are no integers and stay visible.
INSTANTIATE_TEST_SUITE_P(ReadingRules, VisibleRuleTest,
                         ::testing::Values(TVisibleCase{"0", false}, TVisibleCase{"00", false},
                                           TVisibleCase{"-0", false}, TVisibleCase{"+0", false},
                                           TVisibleCase{"0x0", false}, TVisibleCase{"0X00", false},
                                           TVisibleCase{" 0 ", false}, TVisibleCase{"1", true},
                                           TVisibleCase{"-1", true}, TVisibleCase{"0x10", true},
                                           TVisibleCase{"True", true}, TVisibleCase{"true", true},
                                           TVisibleCase{"False", true}, TVisibleCase{"false", true},
                                           TVisibleCase{"", true}, TVisibleCase{"0x", true},
                                           TVisibleCase{"0 0", true}, TVisibleCase{"0.0", true},
                                           TVisibleCase{"$0", true}, TVisibleCase{"0a", true},
                                           TVisibleCase{"99999999999", true}));

// The two notations have different limits: a decimal must fit a signed 32-bit number, a hex text
// may use 32 bits unsigned. Anything else gives an empty optional.
TEST(IniInteger, Values) {
  EXPECT_EQ(ParseIniInteger("42"), 42);
  EXPECT_EQ(ParseIniInteger("-42"), -42);
  EXPECT_EQ(ParseIniInteger("0x1F"), 31);
  // Comes out as 4294967295 and not as -1, so the result has to be wider than 32 bits.
  EXPECT_EQ(ParseIniInteger("0xffffffff"), 0xFFFFFFFFLL);
  EXPECT_EQ(ParseIniInteger("2147483647"), 2147483647LL);
  EXPECT_EQ(ParseIniInteger("-2147483648"), -2147483648LL);
  // One above the largest decimal accepted two lines earlier.
  EXPECT_EQ(ParseIniInteger("2147483648"), std::nullopt);
  EXPECT_EQ(ParseIniInteger("0x100000000"), std::nullopt);
  EXPECT_EQ(ParseIniInteger("1e3"), std::nullopt);
}

TEST(IniFile, VisibleFlagOfSections) {
  const TIniFile ini =
      TIniFile::Parse("[a]\r\nVisible=0\r\n[b]\r\nvisible=False\r\n[c]\r\n[d]\r\nVISIBLE=0x0\r\n");
  EXPECT_FALSE(ini.SectionVisible("a"));
  // "False" is not the integer 0, so this section stays visible.
  EXPECT_TRUE(ini.SectionVisible("b"));
  EXPECT_TRUE(ini.SectionVisible("c"));  // missing key: visible
  // The header is "[d]" and the key "VISIBLE": neither spelling matters, and 0x0 counts as zero.
  EXPECT_FALSE(ini.SectionVisible("D"));
}

TEST(IniFile, MissingFileReadsAsNoSections) {
  test::TTempDir dir;
  EXPECT_TRUE(TIniFile::Load(dir.Path() + "Icons.ini").SectionNames().empty());
  // Missing parent folders count as a missing file too, not as an error.
  EXPECT_TRUE(TIniFile::Load(dir.Path() + "no/such/Icons.ini").SectionNames().empty());
}

// The path exists but cannot be read as a file. Load must throw here, or the folder would pass for
// an index without sections.
TEST(IniFile, FolderInsteadOfFileIsAnError) {
  test::TTempDir dir;
  test::MakeDirs(dir.Path() + "Icons.ini");
  EXPECT_THROW(TIniFile::Load(dir.Path() + "Icons.ini"), TGlyphError);
}

}  // namespace
}  // namespace glyphsmith
