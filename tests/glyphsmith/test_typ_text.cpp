// The TYP source text: the header byte for byte, the worked entry,
// the golden files of the fixture, the invariants and the bitmap rules.
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "file_io.h"
#include "glyph_error.h"
#include "icon_index.h"
#include "test_support.h"
#include "typ_text.h"

namespace glyphsmith {
namespace {

// The header as the format's table gives it, line by line.
std::string SpecifiedHeader(const std::string& drawOrderLines) {
  // The expected text is spelled out here rather than taken from the code under test. Lines are
  // kept without their ends, and CR LF is added when they are joined.
  std::vector<std::string> lines = {";=========== Tarn2TYP ======",
                                    "",
                                    "",
                                    "[_id]",
                                    "ProductCode=1",
                                    "FID=4594",
                                    "CodePage=1251",
                                    "[End]",
                                    "",
                                    "[_comments]",
                                    "[End]",
                                    "",
                                    "[_drawOrder]"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // The draw-order lines bring their own CR LF, so none is added between them and [End]. With an
  // empty string, [End] directly follows [_drawOrder].
  text += drawOrderLines + "[End]\r\n";
  lines = {"",
           "",
           "[_polygon]",
           "Type=0x1101b",
           "ExtendedLabels=Y",
           "Xpm=\"32 32 2 1\"",
           "\"! c #6A0000\"",
           "\"  c none\""};
  // The polygon pattern repeats every four rows: rows 1, 5, 9 and so on have a mark in every
  // fourth column, rows 3, 7, 11 the same shifted by two columns, and the even rows are blank.
  for (int row = 1; row <= 32; ++row) {
    if (row % 4 == 1) {
      lines.push_back("\"!   !   !   !   !   !   !   !   \"");
    } else if (row % 4 == 3) {
      lines.push_back("\"  !   !   !   !   !   !   !   ! \"");
    } else {
      lines.push_back("\"" + std::string(32, ' ') + "\"");
    }
  }
  // The two rows of a checkerboard, one starting with each colour. The first line type has bang
  // above hash, the second hash above bang, so the order of these names in the list below matters.
  const std::string bang = "\"!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#\"";
  const std::string hash = "\"#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!\"";
  // Each literal is wrapped in std::string because bang and hash are strings, and a braced list in
  // a for loop needs one element type. The two spaces in "32 2 4  1" belong to the expected bytes,
  // as do the colour lines for 3 and 4, which no row uses.
  for (const std::string& line : {std::string("[end]"),
                                  std::string(""),
                                  std::string("[_line]"),
                                  std::string("Type=0x10f16"),
                                  std::string("UseOrientation=Y"),
                                  std::string("Xpm=\"32 2 4  1\""),
                                  std::string("\"! c #FFFFFF\""),
                                  std::string("\"# c #000000\""),
                                  std::string("\"3 c #626262\""),
                                  std::string("\"4 c #E6E6E6\""),
                                  bang,
                                  hash,
                                  std::string("ExtendedLabels=N"),
                                  std::string("[end]"),
                                  std::string(""),
                                  std::string("[_line]"),
                                  std::string("Type=0x10f17"),
                                  std::string("UseOrientation=Y"),
                                  std::string("Xpm=\"32 2 4  1\""),
                                  std::string("\"! c #00CA20\""),
                                  std::string("\"# c #FFFF00\""),
                                  std::string("\"3 c #00CA20\""),
                                  std::string("\"4 c #FFFF00\""),
                                  hash,
                                  bang,
                                  std::string("ExtendedLabels=N"),
                                  std::string("[end]")}) {
    lines.push_back(line);
  }
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(TypText, HeaderByteForByte) {
  EXPECT_EQ(TypHeader(""), SpecifiedHeader(""));
  const std::string order =
      "Type=0x1101b,2\r\nType=0x10f16,2\r\nType=0x10f17,2\r\nType=0x11500,2\r\n";
  EXPECT_EQ(TypHeader(order), SpecifiedHeader(order));
  // The table's 81 lines; a draw-order line adds one.
  const std::string none = TypHeader("");
  // The sum is 14 lines up to the [End] of the draw order, 8 lines and 32 rows of the polygon, and
  // 27 lines from its [end] to the last: 14 + 40 + 27 = 81.
  EXPECT_EQ(std::count(none.begin(), none.end(), '\n'), 81);
  const std::string one = TypHeader(DrawOrderLine("11500"));
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 82);
}

TEST(TypText, DrawOrderLineAndBaseName) {
  EXPECT_EQ(DrawOrderLine("1101b"), "Type=0x1101b,2\r\n");
  // The code is put in as it comes, without a check, so an empty one gives a line with a bare
  // "0x".
  EXPECT_EQ(DrawOrderLine(""), "Type=0x,2\r\n");
  EXPECT_EQ(BaseName("airport.png"), "airport");
  // Only the part from the last dot is cut off. A name without a dot stays whole, and one that
  // starts with its only dot becomes empty.
  EXPECT_EQ(BaseName("a.b.png"), "a.b");
  EXPECT_EQ(BaseName("POLYGON"), "POLYGON");
  EXPECT_EQ(BaseName(".png"), "");
}

TEST(TypText, WorkedEntryOfArrow) {
  // The top left pixel, white here, sets the transparent colour. The sorted colours are 0000FF,
  // FF0000 and FFFFFF; the first two get the codes ! and #, and white becomes the blank. So the
  // row white, red, red reads " ##", and the count of 3 is two colour lines plus the "none" line.
  TPixels pixels{3, 2, {0xFFFFFF, 0xFF0000, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFF0000}};
  TColorList list;
  const std::string entry = MakePointEntry(pixels, "arrow", "11500", false, list);
  EXPECT_EQ(entry,
            "[_point]\r\n"
            "Type=0x11500\r\n"
            "String1=0x04,arrow\r\n"
            "String2=0x19,arrow\r\n"
            "String2=0x00,arrow\r\n"
            "ExtendedLabels=Y\r\n"
            "DayXpm=\"3 2 3 1\"   Colormode=16\r\n"
            "\"!\tc #0000FF\"\r\n"
            "\"#\tc #FF0000\"\r\n"
            "\" \tc none\"\r\n"
            "\" ##\"\r\n"
            "\"! #\"\r\n"
            "[end]\r\n");
  // The call fills the list in ascending order, and the transparent colour stays in it although it
  // has no colour line of its own.
  EXPECT_EQ(list.Strings(), (std::vector<std::string>{"0000FF", "FF0000", "FFFFFF"}));
}

TEST(TypText, WorkedEntryFromA32BitBitmapFile) {
  test::TTempDir dir;
  test::MakeDirs(dir.Path() + "20x20");
  test::WriteBmp(dir.Path() + "20x20/arrow.bmp", 3, 2,
                 {0xFFFFFF, 0xFF0000, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFF0000});
  TColorList list;
  // The same pixels as in the test above, now by way of a file. This also covers the step from
  // "arrow.png" to arrow.bmp and the turning of the bottom-up rows; a picture left upside down
  // would swap the two rows and change the transparent colour.
  const std::string entry =
      MakePointEntry(TBitmapFolder(dir.Path() + "20x20/"), "arrow.png", "11500", false, list);
  EXPECT_NE(
      entry.find("DayXpm=\"3 2 3 1\"   Colormode=16\r\n\"!\tc #0000FF\"\r\n\"#\tc #FF0000\"\r\n"
                 "\" \tc none\"\r\n\" ##\"\r\n\"! #\"\r\n[end]\r\n"),
      std::string::npos)
      << entry;
}

// Golden files of the fixture: Icons.ini reindexed and edited by hand
// (hidden.png Visible 0, one.png Visible False).
class TypGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FExeDir = test::MakeFixture(FDir.Path());
    // The index must exist before it can be edited. The tests below rely on the section order that
    // reindexing gives, since they pick items by position.
    ReindexIcons(FExeDir);
    const std::string ini = FDir.Path() + "MarksIcons/Icons.ini";
    test::WriteFile(ini, test::EditedIconIndex(test::ReadFile(ini)));
  }
  // Takes a new list and draw order for each call, so one build cannot influence another.
  // sizeIndex 0 reads the 16x16 folder and 1 the 20x20 folder.
  std::string Build(int sizeIndex, bool palette) {
    TColorList list;
    std::string drawOrder;
    return JoinItemsCrLf(BuildTypText(FExeDir, sizeIndex, palette, list, drawOrder));
  }
  test::TTempDir FDir;
  std::string FExeDir;
};

TEST_F(TypGoldenTest, Size20x20) {
  const std::string text = Build(1, false);
  test::ExpectGolden("waybookTYP_20x20.TXT", text);
  int entries = 0;
  // The invariants are checked besides the golden file because ExpectGolden can be told to rewrite
  // that file, and then it would accept a text that breaks them.
  EXPECT_EQ(test::CheckTypInvariants(text, &entries), std::vector<std::string>{});
  EXPECT_EQ(entries, 10);  // polyline, airport, arrow, keyclash, magenta, one, 17, 16, _under, Ёлка
}

TEST_F(TypGoldenTest, Size20x20GarminPalette) {
  const std::string text = Build(1, true);
  test::ExpectGolden("waybookTYP_20x20_garmin.TXT", text);
  EXPECT_EQ(test::CheckTypInvariants(text), std::vector<std::string>{});
}

TEST_F(TypGoldenTest, Size16x16) {
  const std::string text = Build(0, false);
  test::ExpectGolden("waybookTYP_16x16.TXT", text);
  int entries = 0;
  EXPECT_EQ(test::CheckTypInvariants(text, &entries), std::vector<std::string>{});
  // The index is the same as for 20x20, but fewer of its sections have a bitmap in this folder,
  // and a section without one adds no point entry.
  EXPECT_EQ(entries, 4);  // ARROW.bmp, one, seventeen, sixteen
}

TEST_F(TypGoldenTest, StructureOfThe20x20Text) {
  TColorList list;
  std::string drawOrder;
  const std::vector<std::string> items = BuildTypText(FExeDir, 1, false, list, drawOrder);
  // Header, then one item per visible section: 15 sections, hidden.png left out.
  ASSERT_EQ(items.size(), 1u + 14u);
  // Fifteen lines stand against fourteen section items: the hidden section keeps its line,
  // 0x11503, and loses only its item. The section without a type code has neither.
  EXPECT_EQ(
      drawOrder,
      "Type=0x1101b,2\r\nType=0x10f16,2\r\nType=0x10f17,2\r\nType=0x11500,2\r\nType=0x11501,2\r\n"
      "Type=0x11502,2\r\nType=0x11503,2\r\nType=0x11504,2\r\nType=0x11505,2\r\nType=0x11506,2\r\n"
      "Type=0x11507,2\r\nType=0x11508,2\r\nType=0x11509,2\r\nType=0x1150a,2\r\nType=0x1150b,2\r\n");
  // The draw order is complete only after all sections have been read, yet it stands in the first
  // item, so the header has to be made from the final text.
  EXPECT_EQ(items[0], TypHeader(drawOrder));
  // A visible section without a bitmap gives an empty item and not none, so the positions below
  // count the visible sections that have a type code.
  EXPECT_EQ(items[1], "");  // POLYGON: no bitmap
  // The label takes the spelling of the section name, while the bitmap is found in another case;
  // the same holds for airport below.
  EXPECT_NE(items[2].find("Type=0x10f16\r\nString1=0x04,POLYLINE\r\n"),
            std::string::npos);                                             // polyline.bmp
  EXPECT_EQ(items[3], "");                                                  // POLYLINE1
  EXPECT_NE(items[4].find("String1=0x04,airport\r\n"), std::string::npos);  // Airport.BMP
  EXPECT_NE(items[5].find("DayXpm=\"3 2 3 1\""), std::string::npos);        // arrow
  EXPECT_EQ(items[6], "");                                                  // folder.png: no bitmap
  // hidden.png has no item; keyclash follows directly.
  EXPECT_NE(items[7].find("Type=0x11504\r\n"), std::string::npos);
  EXPECT_NE(items[8].find("Type=0x11505\r\n"), std::string::npos);  // magenta
  EXPECT_EQ(items[9], "");  // nobitmap (a folder nobitmap.bmp)
  // one.png: Visible False is visible; one colour, only the transparent line.
  EXPECT_NE(items[10].find("DayXpm=\"16 16 1 1\"   Colormode=16\r\n\" \tc none\"\r\n\"" +
                           std::string(16, ' ') + "\"\r\n"),
            std::string::npos);
  // Seventeen colours need two characters per pixel and sixteen need one. With two characters the
  // blank code is two spaces wide as well, as the next check shows.
  EXPECT_NE(items[11].find("DayXpm=\"20 20 17 2\""), std::string::npos);  // seventeen
  EXPECT_NE(items[11].find("\"  \tc none\"\r\n"), std::string::npos);
  EXPECT_NE(items[12].find("DayXpm=\"20 20 16 1\""), std::string::npos);  // sixteen
  EXPECT_NE(items[13].find("DayXpm=\"20 20 2 1\""), std::string::npos);   // _under, 24 bits
  // The label is written in Windows-1251, the code page that the header names, with one byte for
  // each of the four letters.
  EXPECT_NE(items[14].find("String1=0x04,\xA8\xEB\xEA\xE0\r\n"), std::string::npos);
  // The 32-bit bitmap with alpha 0 in its fourth byte keeps its colours opaque.
  EXPECT_NE(items[4].find("c #000080"), std::string::npos);
}

TEST_F(TypGoldenTest, PaletteCaseOf250_0_250) {
  TColorList list;
  std::string drawOrder;
  const std::vector<std::string> items = BuildTypText(FExeDir, 1, true, list, drawOrder);
  const std::string& magenta = items[8];
  // Stops the test if the fixture's order has changed and position 8 is another icon.
  ASSERT_NE(magenta.find("String1=0x04,magenta"), std::string::npos);
  // List: 000000, C5C5C5, FA00FA (transparent), FF00FF: FF00FF gets a colour line
  // that no pixel uses, FA00FA none.
  EXPECT_NE(
      magenta.find("DayXpm=\"20 20 4 1\"   Colormode=16\r\n\"!\tc #000000\"\r\n\"#\tc #C5C5C5\"\r\n"
                   "\"?\tc #FF00FF\"\r\n\" \tc none\"\r\n"),
      std::string::npos)
      << magenta;
  // The transparent colour is written as "none" alone. Its place in the list still uses up a code:
  // FA00FA is third, so % is skipped and FF00FF, the fourth, gets the ? seen above.
  EXPECT_EQ(magenta.find("FA00FA"), std::string::npos);
}

TEST_F(TypGoldenTest, OpaquePixelReducedToTheTransparentColourStaysOpaque) {
  TColorList list;
  std::string drawOrder;
  const std::vector<std::string> items = BuildTypText(FExeDir, 1, true, list, drawOrder);
  const std::string& keyclash = items[7];
  // 16 list entries (15 greys and FF00FF), so one character per pixel; FF00FF
  // gets a colour line because opaque pixels use it: 16 colour lines + none.
  EXPECT_NE(keyclash.find("DayXpm=\"20 20 17 1\""), std::string::npos) << keyclash;
  // FF00FF is the largest of the 16 entries and so gets the sixteenth code, 9. The count of 17 is
  // 16 colour lines plus "none", while the code length follows the 16 list entries and stays at
  // one character.
  EXPECT_NE(keyclash.find("\"9\tc #FF00FF\"\r\n\" \tc none\"\r\n"), std::string::npos) << keyclash;
  // A whole row of opaque pixels that reduce to the transparent colour must be drawn with the code
  // 9. Matching by reduced colour alone would turn them into blanks.
  EXPECT_NE(keyclash.find("\"" + std::string(20, '9') + "\""), std::string::npos) << keyclash;
  // Without the palette (250, 0, 250) is a colour of its own.
  const std::string plain = BuildTypText(FExeDir, 1, false, list, drawOrder)[7];
  // Now the list has 17 entries, the 15 greys, FA00FA and the transparent FF00FF, so codes are two
  // characters long. The count is again 17, here 16 colour lines plus "none".
  EXPECT_NE(plain.find("DayXpm=\"20 20 17 2\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("c #FA00FA"), std::string::npos);
  EXPECT_EQ(plain.find("c #FF00FF"), std::string::npos);
}

TEST(TypText, NoIconIndexGivesTheHeaderAlone) {
  test::TTempDir dir;
  TColorList list;
  // A value left over from before must be cleared by the call, even when there is no index to
  // read. A missing index is not an error.
  std::string drawOrder = "stale";
  const std::vector<std::string> items = BuildTypText(dir.Path(), 1, false, list, drawOrder);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(drawOrder, "");
  EXPECT_NE(items[0].find("[_drawOrder]\r\n[End]\r\n"), std::string::npos);
}

TEST(TypText, FreshIndexWithoutBitmapsGivesEmptyLines) {
  test::TTempDir dir;
  test::MakeDirs(dir.Path() + "app");
  test::MakeDirs(dir.Path() + "MarksIcons");
  // An empty file will do, since the index is made from the names in the folder. The new index has
  // the three fixed sections and a.png, which gives the four draw-order lines below.
  test::WriteFile(dir.Path() + "MarksIcons/a.png", "");
  ReindexIcons(dir.Path() + "app/");
  TColorList list;
  std::string drawOrder;
  const std::string text =
      JoinItemsCrLf(BuildTypText(dir.Path() + "app/", 1, false, list, drawOrder));
  const std::string order =
      "Type=0x1101b,2\r\nType=0x10f16,2\r\nType=0x10f17,2\r\nType=0x11500,2\r\n";
  // The header, its empty line, and one empty line for each of the four sections.
  EXPECT_EQ(text, SpecifiedHeader(order) + "\r\n" + "\r\n\r\n\r\n\r\n");
}

TEST(TypText, MissingTypeAndHiddenSection) {
  test::TTempDir dir;
  test::MakeDirs(dir.Path() + "app/20x20");
  test::MakeDirs(dir.Path() + "MarksIcons");
  test::WriteFile(dir.Path() + "MarksIcons/Icons.ini",
                  "[notype.png]\r\nvisible=true\r\n\r\n[gone.png]\r\nVisible=0\r\ntype=11501\r\n");
  // Both bitmaps exist, so the missing entries can only come from the index: one section has no
  // type code, the other is hidden. The hidden one still gets its draw-order line.
  test::WriteBmp(dir.Path() + "app/20x20/notype.bmp", 1, 1, {0x000000});
  test::WriteBmp(dir.Path() + "app/20x20/gone.bmp", 1, 1, {0x000000});
  TColorList list;
  std::string drawOrder;
  const std::vector<std::string> items =
      BuildTypText(dir.Path() + "app/", 1, false, list, drawOrder);
  // The section without a type code has no code to draw: no draw-order line,
  // no point entry (not even an empty one).
  EXPECT_EQ(drawOrder, "Type=0x11501,2\r\n");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], TypHeader(drawOrder));
}

TEST(TypText, SixteenAndSeventeenColours) {
  TPixels pixels{17, 1, {}};
  // Seventeen greys from 0 to 240 in steps of 15, already in ascending order. Black comes first
  // and is therefore the transparent colour.
  for (std::uint32_t i = 0; i < 17; ++i) pixels.rgb.push_back(i * 0x0F0F0F);
  TColorList list;
  std::string entry = MakePointEntry(pixels, "x", "1", false, list);
  EXPECT_NE(entry.find("DayXpm=\"17 1 17 2\""), std::string::npos);
  // A two-character code is the list position written with 16 digits that start with ! and #.
  // Position 1 is "!#", position 15 is "!9", and position 16 carries over to "#!". Position 0
  // would be "!!", but it is transparent and shown as two spaces.
  EXPECT_NE(entry.find("\"  "
                       "!#!%!?!$!*!=!1!2!3!4!5!6!7!8!9#!\"\r\n"),
            std::string::npos)
      << entry;
  pixels.rgb.pop_back();
  // The width must shrink with the pixel list, which has to hold width times height values.
  pixels.width = 16;
  entry = MakePointEntry(pixels, "x", "1", false, list);
  EXPECT_NE(entry.find("DayXpm=\"16 1 16 1\""), std::string::npos);
  // The code ! is missing because black, at position 0, is the transparent colour; the others keep
  // the codes of their positions.
  EXPECT_NE(entry.find("\" #%?$*=123456789\"\r\n"), std::string::npos) << entry;
}

TEST(TypText, MoreThan256ColoursAreReducedToThePalette) {
  TPixels pixels{20, 20, {}};
  // Each value is larger than the one before, so the 400 pixels have 400 different colours, well
  // over the limit of 256.
  for (std::uint32_t i = 0; i < 400; ++i) pixels.rgb.push_back(0x100000 + i * 0x101);
  TColorList list;
  const std::string entry = MakePointEntry(pixels, "many", "1", false, list);
  EXPECT_LE(list.Count(), 256);
  EXPECT_GE(list.IndexOf(0x100000), 0) << "the transparent colour stays exact";
  EXPECT_EQ(test::CheckTypInvariants(entry), std::vector<std::string>{});
  TColorList reduced;
  // Too many colours lead to the same entry as asking for the palette, so the flag makes no
  // difference for such a bitmap.
  EXPECT_EQ(entry, MakePointEntry(pixels, "many", "1", true, reduced));
}

TEST(TypText, InvariantsHoldForRandomIcons) {
  // The fixed seed makes every run test the same icons, so a round that fails can be repeated. The
  // generator's numbers are laid down by the C++ standard; the library's distributions are not,
  // which is a reason to keep to the remainder here.
  std::mt19937 random(20240601);
  for (int round = 0; round < 300; ++round) {
    TPixels pixels;
    pixels.width = 1 + static_cast<int>(random() % 24);
    pixels.height = 1 + static_cast<int>(random() % 24);
    // From 1 to 300 colours, so that one-character codes, two-character codes and the forced
    // reduction above 256 can all occur. Small icons may use fewer of them.
    const int palette = 1 + static_cast<int>(random() % 300);
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < palette; ++i) colours.push_back(random() & 0xFFFFFF);
    if (round % 3 == 0) colours[0] = 0xFF00FF;        // a palette colour as transparent colour
    if (round % 3 == 0) colours.push_back(0xFA00FA);  // ... and a pixel that reduces to it
    for (int i = 0; i < pixels.width * pixels.height; ++i) {
      pixels.rgb.push_back(colours[random() % colours.size()]);
    }
    // The random fill may have put another colour here. Only the top left pixel decides about
    // transparency, so it is set after the fill.
    if (round % 3 == 0) pixels.rgb[0] = 0xFF00FF;
    for (const bool usePalette : {false, true}) {
      TColorList list;
      const std::string entry = MakePointEntry(pixels, "r", "1", usePalette, list);
      ASSERT_EQ(test::CheckTypInvariants(entry), std::vector<std::string>{})
          << "round " << round << (usePalette ? " palette" : "") << "\n"
          << entry;
    }
  }
}

TEST(Bitmaps, FourthByteOf32BitPixelsIsIgnored) {
  test::TTempDir dir;
  const std::vector<std::uint32_t> rgb = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  test::WriteBmp(dir.Path() + "zero.bmp", 2, 2, rgb);
  // The fourth bytes of the four pixels are 0x00, 0x55, 0xAA and 0xFF. Code that took them for
  // alpha would drop or darken some of the colours.
  test::WriteBmp(dir.Path() + "mixed.bmp", 2, 2, rgb,
                 {32, [](size_t i) { return static_cast<std::uint8_t>(i * 0x55); }, false});
  test::WriteBmp(
      dir.Path() + "alpha.bmp", 2, 2, rgb,
      {32, [](size_t i) { return static_cast<std::uint8_t>(i % 2 ? 0x00 : 0x7F); }, true});
  for (const char* name : {"zero.bmp", "mixed.bmp", "alpha.bmp"}) {
    const TPixels pixels = LoadBitmapPixels(dir.Path() + name);
    EXPECT_EQ(pixels.width, 2) << name;
    EXPECT_EQ(pixels.height, 2) << name;
    // One list serves all three files: the colours must come back exact, with the top byte clear
    // and the rows from the top.
    EXPECT_EQ(pixels.rgb, rgb) << name;
  }
}

TEST(Bitmaps, OtherDepthsAreConverted) {
  test::TTempDir dir;
  const std::vector<std::uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF,
                                          0xFFFFFF, 0x000000, 0x808080};
  test::WriteBmp(dir.Path() + "24.bmp", 3, 2, rgb, {24, nullptr, false});
  EXPECT_EQ(LoadBitmapPixels(dir.Path() + "24.bmp").rgb, rgb);
  QImage indexed(3, 2, QImage::Format_Indexed8);
  indexed.setColorCount(6);
  for (int i = 0; i < 6; ++i) {
    // Qt's colour value has alpha in its top byte, so it is set to 255 to make the table entry
    // opaque.
    indexed.setColor(i, 0xFF000000u | rgb[static_cast<size_t>(i)]);
    // Pixel i gets table entry i, filled row by row; i = 4, for example, is column 1 of row 1. The
    // result can then be compared with rgb directly.
    indexed.setPixel(i % 3, i / 3, static_cast<uint>(i));
  }
  ASSERT_TRUE(indexed.save(QString::fromStdString(dir.Path() + "8.bmp"), "BMP"));
  EXPECT_EQ(LoadBitmapPixels(dir.Path() + "8.bmp").rgb, rgb);
  QImage mono(8, 1, QImage::Format_Mono);
  mono.setColorTable({0xFF000000u, 0xFFFFFFFFu});
  // A new QImage has undefined contents, so all pixels are set to entry 0, black, before the
  // single white one.
  mono.fill(0);
  mono.setPixel(3, 0, 1);
  ASSERT_TRUE(mono.save(QString::fromStdString(dir.Path() + "1.bmp"), "BMP"));
  EXPECT_EQ(LoadBitmapPixels(dir.Path() + "1.bmp").rgb,
            (std::vector<std::uint32_t>{0, 0, 0, 0xFFFFFF, 0, 0, 0, 0}));
}

TEST(Bitmaps, UnreadableBitmapIsAnError) {
  test::TTempDir dir;
  test::MakeDirs(dir.Path() + "20x20");
  test::WriteFile(dir.Path() + "20x20/bad.bmp", "BM not a bitmap");
  TColorList list;
  try {
    MakePointEntry(TBitmapFolder(dir.Path() + "20x20/"), "bad.png", "1", false, list);
    // Reached only if nothing was thrown. A bitmap that is there but cannot be read must stop the
    // build, unlike a missing one, which just leaves its item empty.
    FAIL() << "no error";
  } catch (const TGlyphError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Bitmap image is not valid: \"" + dir.Path() + "20x20/bad.bmp\"");
  }
}

TEST(Bitmaps, NamesAreMatchedWithoutRegardToCase) {
  test::TTempDir dir;
  test::WriteFile(dir.Path() + "Airport.BMP", "");
  test::WriteFile(dir.Path() + "twice.bmp", "");
  // The three spellings of this name are separate files only on a file system that tells upper
  // from lower case.
  test::WriteFile(dir.Path() + "TWICE.bmp", "");
  test::WriteFile(dir.Path() + "Twice.BMP", "");
  test::WriteFile(dir.Path() + "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.bmp", "");
  test::MakeDirs(dir.Path() + "folder.bmp");
  const TBitmapFolder folder(dir.Path());
  EXPECT_EQ(folder.Find("airport.bmp"), dir.Path() + "Airport.BMP");
  EXPECT_EQ(folder.Find("twice.bmp"), dir.Path() + "twice.bmp");  // the exact name wins
  EXPECT_EQ(folder.Find("Twice.BMP"), dir.Path() + "Twice.BMP");
  // No file has exactly this name, so the three candidates are ordered by bytes. Capitals come
  // before small letters there: TWICE.bmp, Twice.BMP, twice.bmp.
  EXPECT_EQ(folder.Find("tWICE.bmp"), dir.Path() + "TWICE.bmp");  // else the first in byte order
  // The name is asked for in Windows-1251, as the index holds it, while the file name on disk is
  // UTF-8. Find has to convert before it compares.
  EXPECT_EQ(folder.Find("\xA8\xEB\xEA\xE0.bmp"),
            dir.Path() + "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.bmp");
  EXPECT_EQ(folder.Find("folder.bmp"), "");
  EXPECT_EQ(folder.Find("missing.bmp"), "");
  // A size folder that does not exist acts like an empty one and raises no error.
  EXPECT_EQ(TBitmapFolder(dir.Path() + "missing/").Find("airport.bmp"), "");
}

}  // namespace
}  // namespace glyphsmith
