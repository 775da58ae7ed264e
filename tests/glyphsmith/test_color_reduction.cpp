// Colour reduction and pixel codes: the worked values, the full
// threshold tables and the codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "color_reduction.h"
#include "glyph_error.h"

namespace glyphsmith {
namespace {

// Pins down how 8-bit colours are reduced to a fixed palette and how a colour's place in a sorted
// list becomes a pixel code. LevelCases pairs each level table with its thresholds, and two tests
// run NearestLevel through them; later tests check whole colours, the palette as a set, and the
// codes. A table has one level more than it has thresholds, and a value equal to thresholds[i]
// takes levels[i + 1]. UseGarminPalette is the one piece of program-wide state changed here.
struct TLevelCase {
  const char* table;
  std::vector<std::uint8_t> levels;
  std::vector<int> thresholds;  // the documented thresholds
};

// The levels come from the program and the thresholds are written out, so a changed level shows up
// as a mismatch. Each threshold is the midpoint of two neighbouring levels, rounded down: 57 and
// 123 give 90, while 0 and 57 give 28 from 28.5.
std::vector<TLevelCase> LevelCases() {
  return {
      {"RedLevels", {RedLevels.begin(), RedLevels.end()}, {28, 90, 156, 222}},
      {"GreenLevels", {GreenLevels.begin(), GreenLevels.end()}, {24, 74, 125, 175, 228}},
      {"BlueLevels", {BlueLevels.begin(), BlueLevels.end()}, {16, 48, 85, 122, 159, 196, 234}},
      {"GrayLevels",
       {GrayLevels.begin(), GrayLevels.end()},
       {8, 24, 40, 57, 73, 90, 106, 123, 139, 156, 172, 188, 205, 221, 242}},
  };
}

// A changed level moves the thresholds on both sides of it, and with them the palette colours.
TEST(ColorReduction, LevelTablesAreTheSpecifiedValues) {
  EXPECT_EQ(std::vector<int>(RedLevels.begin(), RedLevels.end()),
            (std::vector<int>{0, 57, 123, 189, 255}));
  EXPECT_EQ(std::vector<int>(GreenLevels.begin(), GreenLevels.end()),
            (std::vector<int>{0, 48, 101, 149, 202, 255}));
  EXPECT_EQ(std::vector<int>(BlueLevels.begin(), BlueLevels.end()),
            (std::vector<int>{0, 32, 65, 106, 139, 180, 213, 255}));
  EXPECT_EQ(
      std::vector<int>(GrayLevels.begin(), GrayLevels.end()),
      (std::vector<int>{0, 16, 32, 49, 65, 82, 98, 115, 131, 148, 164, 180, 197, 213, 230, 255}));
}

TEST(ColorReduction, EveryValueOfEveryTableFollowsTheThresholdTable) {
  for (const TLevelCase& c : LevelCases()) {
    // The count below can be as high as the number of thresholds, so the levels need one entry
    // more to be indexed by it.
    ASSERT_EQ(c.thresholds.size() + 1, c.levels.size()) << c.table;
    for (int v = 0; v <= 255; ++v) {
      // The number of thresholds at or below v is the index of its level: red 100 passes 28 and
      // 90, so it takes levels[2], 123.
      const auto above =
          std::count_if(c.thresholds.begin(), c.thresholds.end(), [v](int t) { return v >= t; });
      EXPECT_EQ(NearestLevel(static_cast<std::uint8_t>(v), c.levels),
                c.levels[static_cast<size_t>(above)])
          << c.table << " value " << v;
    }
  }
}

TEST(ColorReduction, ThresholdGoesUpAndOneLessGoesDown) {
  for (const TLevelCase& c : LevelCases()) {
    for (size_t i = 0; i < c.thresholds.size(); ++i) {
      const auto t = static_cast<std::uint8_t>(c.thresholds[i]);
      EXPECT_EQ(NearestLevel(t, c.levels), c.levels[i + 1]) << c.table << " at " << int(t);
      // The smallest threshold is 8, so t - 1 cannot wrap round.
      EXPECT_EQ(NearestLevel(static_cast<std::uint8_t>(t - 1), c.levels), c.levels[i])
          << c.table << " below " << int(t);
    }
    EXPECT_EQ(NearestLevel(0, c.levels), 0) << c.table;
    EXPECT_EQ(NearestLevel(255, c.levels), 255) << c.table;
  }
  EXPECT_EQ(NearestLevel(28, RedLevels), 57);  // nearer to 0, but on the threshold
  EXPECT_EQ(NearestLevel(27, RedLevels), 0);
}

struct TColorCase {
  // Held as int so that they print as numbers; a std::uint8_t is streamed as a character.
  int red, green, blue;
  bool palette;
  const char* expected;
};

// Cases are printed by their fields: the default printer shows the raw bytes,
// padding included, which valgrind reports as uninitialised.
void PrintTo(const TColorCase& c, std::ostream* out) {
  *out << "(" << c.red << ", " << c.green << ", " << c.blue << (c.palette ? ", palette" : "")
       << ") -> " << c.expected;
}

class ColorStringTest : public ::testing::TestWithParam<TColorCase> {};

TEST_P(ColorStringTest, WorkedValue) {
  const TColorCase& c = GetParam();
  EXPECT_EQ(ColorString(static_cast<std::uint8_t>(c.red), static_cast<std::uint8_t>(c.green),
                        static_cast<std::uint8_t>(c.blue), c.palette),
            c.expected)
      << c.red << "," << c.green << "," << c.blue << (c.palette ? " palette" : "");
}

// With the palette, 200, 100, 50 takes red 189, green 101 and blue 65, hence BD6541. Near-grey
// colours go to the greys: 16, 0, 0 becomes 101010, but with 17 the spread is too wide and red
// falls below its first threshold, 28, to 0. For 16, 31, 31 the grey is that of red 16; 31 alone
// would give 32.
INSTANTIATE_TEST_SUITE_P(
    Worked, ColorStringTest,
    ::testing::Values(
        TColorCase{255, 0, 255, true, "FF00FF"}, TColorCase{200, 100, 50, true, "BD6541"},
        TColorCase{28, 24, 16, true, "202020"}, TColorCase{100, 110, 95, true, "626262"},
        TColorCase{16, 0, 0, true, "101010"}, TColorCase{17, 0, 0, true, "000000"},
        TColorCase{250, 250, 250, true, "FFFFFF"}, TColorCase{16, 31, 31, true, "101010"},
        TColorCase{250, 0, 250, true, "FF00FF"}, TColorCase{0, 0, 0, true, "000000"},
        TColorCase{200, 100, 50, false, "C86432"}, TColorCase{255, 0, 160, false, "FF00A0"},
        TColorCase{250, 0, 250, false, "FA00FA"}, TColorCase{1, 2, 3, false, "010203"}));

TEST(ColorReduction, ProgramWideFlagChoosesTheReduction) {
  // The call with three arguments reads this flag, while the other tests pass the choice
  // themselves and do not depend on it. The flag is left false.
  UseGarminPalette = true;
  EXPECT_EQ(ColorString(200, 100, 50), "BD6541");
  UseGarminPalette = false;
  EXPECT_EQ(ColorString(200, 100, 50), "C86432");
}

// 5 x 6 x 8 is 240; with 16 greys, less the two shared colours, that makes 254. The set drops the
// duplicates.
TEST(ColorReduction, PaletteHas254DistinctColours) {
  // The palette: the 5 × 6 × 8 cube and the 16 greys; black and white are in both.
  std::set<std::uint32_t> palette;
  for (const std::uint8_t r : RedLevels) {
    for (const std::uint8_t g : GreenLevels) {
      for (const std::uint8_t b : BlueLevels)
        palette.insert((std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b);
    }
  }
  // The factor repeats the byte in all three channels: 16 becomes 0x101010.
  for (const std::uint8_t v : GrayLevels) palette.insert(std::uint32_t{v} * 0x010101u);
  EXPECT_EQ(palette.size(), 254u);
  // Every palette colour reduces to itself, so each is reachable ...
  for (const std::uint32_t c : palette) {
    // The casts keep the low 8 bits, which cuts each channel out of 0xRRGGBB.
    EXPECT_EQ(ReduceColor(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                          static_cast<std::uint8_t>(c), true),
              c)
        << std::hex << c;
  }
  // ... and every pixel reduces into the palette.
  std::mt19937 random(7);
  // The fixed seed gives the same colours in each run, so a failure can be repeated.
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t c = random() & 0xFFFFFFu;
    EXPECT_EQ(palette.count(ReduceColor(static_cast<std::uint8_t>(c >> 16),
                                        static_cast<std::uint8_t>(c >> 8),
                                        static_cast<std::uint8_t>(c), true)),
              1u)
        << std::hex << c;
  }
}

TEST(PixelCodes, CharactersAndBlankCodes) {
  EXPECT_EQ(PixelCodeChars, "!#%?$*=123456789");
  EXPECT_EQ(BlankCodes(1), " ");
  EXPECT_EQ(BlankCodes(2), "  ");
  // A character's place in PixelCodeChars is its value as a digit in base 16.
  const char* expected[16] = {"!", "#", "%", "?", "$", "*", "=", "1",
                              "2", "3", "4", "5", "6", "7", "8", "9"};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PixelCodeOfIndex(i, 1), expected[i]) << i;
}

struct TCodeCase {
  int index;
  const char* code;
};

// Has to stand in the namespace of TCodeCase, where GoogleTest finds it by argument-dependent
// lookup.
void PrintTo(const TCodeCase& c, std::ostream* out) { *out << c.index << " -> " << c.code; }

class TwoCharacterCodeTest : public ::testing::TestWithParam<TCodeCase> {};

TEST_P(TwoCharacterCodeTest, Code) {
  EXPECT_EQ(PixelCodeOfIndex(GetParam().index, 2), GetParam().code);
}

// The first character is index / 16 and the second index % 16: 37 is 2 * 16 + 5, which gives "%"
// and "*".
INSTANTIATE_TEST_SUITE_P(Worked, TwoCharacterCodeTest,
                         ::testing::Values(TCodeCase{0, "!!"}, TCodeCase{1, "!#"},
                                           TCodeCase{15, "!9"}, TCodeCase{16, "#!"},
                                           TCodeCase{17, "##"}, TCodeCase{37, "%*"},
                                           TCodeCase{255, "99"}));

// One character covers 0 to 15 and two cover 0 to 255; the cases lie just outside these ranges.
TEST(PixelCodes, IndexesWithoutCodeAreErrors) {
  EXPECT_THROW(PixelCodeOfIndex(16, 1), TGlyphError);
  EXPECT_THROW(PixelCodeOfIndex(256, 2), TGlyphError);
  EXPECT_THROW(PixelCodeOfIndex(-1, 2), TGlyphError);
}

TEST(ColorList, SortedWithoutDuplicatesAndCodedByPosition) {
  TColorList list;
  // Added out of order and with repeats, so that the codes below depend on the sorted position and
  // not on the order of adding.
  for (const std::uint32_t c : {0xFFFFFFu, 0xFF0000u, 0x0000FFu, 0xFF0000u, 0xFFFFFFu}) list.Add(c);
  EXPECT_EQ(list.Strings(), (std::vector<std::string>{"0000FF", "FF0000", "FFFFFF"}));
  EXPECT_EQ(PixelCode(list, "0000FF", 1), "!");
  EXPECT_EQ(PixelCode(list, "FF0000", 1), "#");
  EXPECT_EQ(PixelCode(list, "FFFFFF", 1), "%");
  EXPECT_EQ(PixelCode(list, "FFFFFF", 2), "!%");
  // A colour that was never added has no position, and so no code.
  EXPECT_THROW(PixelCode(list, "123456", 1), TGlyphError);
  // With 16 entries the codes are single characters; the 17th switches to pairs.
  list.Clear();
  for (std::uint32_t i = 0; i < 17; ++i) list.Add(i);
  // The last argument sets the code length, not the size of the list: index 15 of these 17 entries
  // still has a code of one character.
  EXPECT_EQ(PixelCode(list, 15u, 1), "9");
  EXPECT_EQ(PixelCode(list, 16u, 2), "#!");
}

}  // namespace
}  // namespace glyphsmith
