// The small text rules of the writers: numbers, colours, templates, field
// cleaning and the file step's line ends.

#include "export/export_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <stdexcept>

#include "comma_locale.h"
#include "export/export_scope.h"
#include "export/file_step.h"
#include "export/kml_writer.h"
#include "export/mp_writer.h"
#include "export/used_icons.h"

namespace waybook {
namespace {

// Pins the exact bytes that the export writers' shared text helpers produce. Tests walk local
// tables of inputs and expected texts and print the input with a mismatch. Some appending helpers
// are run on strings that already hold text, so that one that overwrote its target would fail. The
// file step is checked first as the single call FileStepText, and that call then serves as the
// reference for FileStepWriter fed the same text in pieces.
std::string Fixed6(double value) {
  std::string out;
  AppendFixed6(out, value);
  return out;
}

// Rounding goes to the nearest sixth decimal: 0.0000005000001 lies just above half a unit and
// gives 0.000001, while 0.0000004 falls to 0.000000. A zero of either sign prints without a minus,
// but a negative value that only rounds to zero keeps it, so -0.0000004 gives -0.000000.
TEST(ExportTextTest, CoordinatesHaveSixDecimalsAndAPoint) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {30.5, "30.500000"},
      {-0.5, "-0.500000"},
      {180, "180.000000"},
      {-180, "-180.000000"},
      {0, "0.000000"},
      {-0.0, "0.000000"},
      {0.0000004, "0.000000"},
      {-0.0000004, "-0.000000"},
      {0.0000005000001, "0.000001"},
      {55.7558141, "55.755814"},
      {-73.985428, "-73.985428"},
      {1e10, "10000000000.000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fixed6(c.value), c.text) << c.value;
}

TEST(ExportTextTest, NumbersIgnoreACommaLocale) {
  test::CommaLocale locale;
  // Without an active comma locale the checks below would prove nothing, so the test skips instead
  // of passing.
  if (!locale.Active()) GTEST_SKIP() << "no comma locale: " << locale.Reason();
  EXPECT_EQ(Fixed6(30.5), "30.500000");
  EXPECT_EQ(Fixed6(-1234.0000006), "-1234.000001");
  std::string text;
  AppendTemplate(text, kMpCoordinate, {50.25, 30.5});
  EXPECT_EQ(text, "(50.250000,30.500000)");
}

// A negative colour is read as its 32-bit two's complement pattern, so -1 gives FFFFFFFF and
// -16776961 gives FF0000FF. Six digits are the least width, not a limit: 255 is padded to 0000FF
// and 0x1ABCDEF keeps its seven digits.
TEST(ExportTextTest, ColourTextIsUnsignedUpperHexOfSixOrMoreDigits) {
  const struct {
    std::int32_t color;
    const char* text;
  } cases[] = {
      {0, "000000"},
      {255, "0000FF"},
      {0xABCDEF, "ABCDEF"},
      {0x1ABCDEF, "1ABCDEF"},
      {-16776961, "FF0000FF"},
      {-1, "FFFFFFFF"},
      {0x7F00FF00, "7F00FF00"},
      {std::numeric_limits<std::int32_t>::min(), "80000000"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendColorText(out, c.color);
    EXPECT_EQ(out, c.text) << c.color;
  }
}

TEST(ExportTextTest, TemplatesFillPlaceholdersInOrder) {
  std::string out = "head:";
  AppendTemplate(out, "-1,%s,%2.6f,%2.6f,%s,", {"name", 50.25, 30.5, std::string("d")});
  EXPECT_EQ(out, "head:-1,name,50.250000,30.500000,d,");
  out.clear();
  AppendTemplate(out, "<%s>", {"100%s %2.6f"});  // values are not read as templates
  EXPECT_EQ(out, "<100%s %2.6f>");

  std::string sink;
  // Template and values must agree in number and kind. These calls throw for a value too few, one
  // too many, text for a number, a number for text and an unknown placeholder.
  EXPECT_THROW(AppendTemplate(sink, "%s %s", {"one"}), std::logic_error);
  EXPECT_THROW(AppendTemplate(sink, "%s", {"one", "two"}), std::logic_error);
  EXPECT_THROW(AppendTemplate(sink, "%2.6f", {"text"}), std::logic_error);
  EXPECT_THROW(AppendTemplate(sink, "%s", {1.0}), std::logic_error);
  EXPECT_THROW(AppendTemplate(sink, "%d", {"x"}), std::logic_error);
}

TEST(ExportTextTest, FieldCleaning) {
  const auto noCommas = [](std::string_view text) {
    std::string out = "kept:";
    AppendOneLineText(out, text, true);
    return out;
  };
  // A comma becomes a space of its own and nothing is merged, so a comma and the blank after it
  // leave two spaces.
  EXPECT_EQ(noCommas("Camp, north"), "kept:Camp  north");
  EXPECT_EQ(noCommas(",,a,"), "kept:  a ");
  EXPECT_EQ(noCommas("a,\r\n,b\0"), "kept:a   b");
  EXPECT_EQ(noCommas("twelve bytes,then\nmore"), "kept:twelve bytes then more");

  // CR LF counts as one break and gives one space, while LF CR is two breaks and gives two. NUL
  // bytes vanish without a space. Inputs holding a NUL are built with an explicit length, since a
  // plain literal would end there.
  const struct {
    std::string in;
    std::string out;
  } oneLine[] = {
      {"a\r\nb", "a b"},
      {"a\rb", "a b"},
      {"a\nb", "a b"},
      {"a\n\rb", "a  b"},
      {"a\r\n\r\nb", "a  b"},
      {"\r\n", " "},
      {std::string("a\0b", 3), "ab"},
      {"tab\tstays", "tab\tstays"},
      {"", ""},
      // Beyond the first eight bytes, and long texts with nothing to change.
      {std::string("a longer first line\r\nand a second one\0.", 39),
       "a longer first line and a second one."},
      {"longer than sixteen bytes, kept whole", "longer than sixteen bytes, kept whole"},
  };
  for (const auto& c : oneLine) {
    EXPECT_EQ(OneLineText(c.in), c.out) << c.in;
    std::string filled;
    AppendTemplate(filled, "<%s>", {TemplateArg::OneLine(c.in)});
    EXPECT_EQ(filled, "<" + c.out + ">") << c.in;
  }

  EXPECT_EQ(TrimControlsAndSpaces(" Camp "), "Camp");
  // Only the ends are trimmed; the space between x and y stays.
  EXPECT_EQ(TrimControlsAndSpaces("\x01\t\r\n x y \x1F "), "x y");
  EXPECT_EQ(TrimControlsAndSpaces(" \x01 "), "");
}

TEST(ExportTextTest, FileStepWritesEveryLineBreakAsCrLf) {
  // CR, LF and CR LF are one break each, so CR CR LF LF makes three. The input ends at its first
  // NUL, and a last line without a break gets one. Text that is empty or starts with a NUL stays
  // empty instead of gaining a break.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\r\n", "a\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\n\nb", "a\r\n\r\nb\r\n"},
      {"a\r\n\r\n", "a\r\n\r\n"},
      {"\n", "\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {std::string("a\r\nb\0c\nd", 8), "a\r\nb\r\n"},
      {std::string("\0rest", 5), ""},
      {"x\r\ny", "x\r\ny\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileStepText(c.in), c.out) << testing::PrintToString(c.in);
}

// The exports hand the file step the frame and the marks' text as separate
// pieces; wherever the pieces are cut, the bytes must be those of the whole.
TEST(ExportTextTest, FileStepGivesTheSameBytesWhereverTheDocumentIsCut) {
  std::string longText;
  for (int i = 0; i < 150000; ++i) longText += (i % 3 == 0) ? "line\n" : "line\r\n";
  const std::string inputs[] = {
      "a\r\nb", "a\rb\r", "\r\r\n\n", std::string("a\r\nb\0c\nd", 8), "x\r\n\r\ny\n", longText,
  };
  for (const std::string& in : inputs) {
    const std::string whole = FileStepText(in);
    // Short texts are cut at each offset, both ends included, which also parts CR from LF. The
    // long one has 850,000 bytes, so the step is 121,429 and the cuts fall at seven offsets from 0
    // to 728,574.
    const std::size_t step = in.size() < 20 ? 1 : in.size() / 7 + 1;
    for (std::size_t cut1 = 0; cut1 <= in.size(); cut1 += step) {
      for (std::size_t cut2 = cut1; cut2 <= in.size(); cut2 += step) {
        std::string out;
        FileStepWriter writer([&](std::string_view piece) { out.append(piece); });
        const std::string_view view(in);
        writer.Write(view.substr(0, cut1));
        // An empty piece must change nothing, even right after a piece that ended in a CR whose LF
        // comes in the next one.
        writer.Write({});
        writer.Write(view.substr(cut1, cut2 - cut1));
        writer.Write(view.substr(cut2));
        // Only here does the writer learn that no text follows, which it must know before it can
        // end an unfinished last line.
        writer.Finish();
        ASSERT_EQ(out, whole) << testing::PrintToString(in.substr(0, 20)) << " cut at " << cut1
                              << ", " << cut2;
      }
    }
  }
}

TEST(ExportTextTest, KmlTextsAreUtf8AndWellFormed) {
  // Input is code page 1251 and output UTF-8; byte 98, which that page leaves undefined, becomes
  // the replacement character. Control bytes go, except tab, LF and CR. In CDATA the sequence ]]>
  // would close the section, so it is split: the brackets end one section and the > starts the
  // next.
  const struct {
    std::string in;
    std::string escaped;
    std::string cdata;
  } cases[] = {
      {"Tom & Jerry", "Tom &amp; Jerry", "Tom & Jerry"},
      {"<b>x</b>", "&lt;b&gt;x&lt;/b&gt;", "<b>x</b>"},
      {"a]]>b", "a]]&gt;b", "a]]]]><![CDATA[>b"},
      {"]]>]]>", "]]&gt;]]&gt;", "]]]]><![CDATA[>]]]]><![CDATA[>"},
      {"]]]>", "]]]&gt;", "]]]]]><![CDATA[>"},
      {std::string("a\x01\x08\x0B\x0C\x1F\0z", 8), "az", "az"},
      {"t\tl\nc\r", "t\tl\nc\r", "t\tl\nc\r"},
      {"\xCC\xEE\xF1\xEA\xE2\xE0", "Москва", "Москва"},
      {"\xAB\xBB\x88\x98", "«»€\xEF\xBF\xBD", "«»€\xEF\xBF\xBD"},
      {"\"quotes'", "\"quotes'", "\"quotes'"},
  };
  for (const auto& c : cases) {
    std::string escaped;
    AppendKmlEscapedText(escaped, c.in);
    EXPECT_EQ(escaped, c.escaped) << c.in;
    std::string cdata;
    AppendKmlCDataText(cdata, c.in);
    EXPECT_EQ(cdata, c.cdata) << c.in;
  }
}

TEST(ExportTextTest, KmlIconFolderReference) {
  // The result is already escaped and ends in exactly one slash, so an icon's file name can follow
  // it directly.
  EXPECT_EQ(KmlIconFolderReference("/opt/waybook/MarksIcons"), "/opt/waybook/MarksIcons/");
  EXPECT_EQ(KmlIconFolderReference("/a&b/Icons/"), "/a&amp;b/Icons/");
  EXPECT_EQ(KmlIconFolderReference("/\xD0\x9A\xD0\xB0/x"), "/\xD0\x9A\xD0\xB0/x/");  // UTF-8 stays
  EXPECT_EQ(KmlIconFolderReference("/\xCA\xE0/x"), "/\xD0\x9A\xD0\xB0/x/");  // not UTF-8: 1251
}

TEST(ExportTextTest, UsedIconsAreSortedWithoutRegardToCaseAndKeepTheFirstForm) {
  TUsedIcons icons;
  // The first spelling met wins, so Airport.PNG keeps out airport.png. The two Cyrillic names
  // differ only in the case of their first letter in code page 1251, so folding has to reach
  // beyond ASCII. The empty name is kept and sorts first.
  for (const char* name : {"park.png", "Airport.PNG", "airport.png", "", "PARK.png", "b.png",
                           "\xEC\xF3\xE7\xE5\xE9.png", "\xCC\xF3\xE7\xE5\xE9.png", "zoo.png"}) {
    icons.Add(name);
  }
  const std::vector<std::string> expected = {"",         "Airport.PNG", "b.png",
                                             "park.png", "zoo.png",     "\xEC\xF3\xE7\xE5\xE9.png"};
  EXPECT_EQ(icons.Names(), expected);
  icons.Clear();
  EXPECT_TRUE(icons.Names().empty());
}

TEST(ExportTextTest, PresetsAndCountText) {
  const struct {
    TExportFormat format;
    const char* ext;
    const char* file;
    const char* filter;
  } cases[] = {
      {TExportFormat::efKml, ".kml", "waybook.kml",
       "Track Files ( *.kml)|*.kml|All Files (*.* )|*.*"},
      {TExportFormat::efKmz, ".kmz", "waybook.kmz",
       "Track Files ( *.kmz)|*.kmz|All Files (*.* )|*.*"},
      {TExportFormat::efWpt, ".wpt", "waybook.wpt",
       "Track Files ( *.wpt)|*.wpt|All Files (*.* )|*.*"},
      {TExportFormat::efMp, ".mp", "waybook.mp", "Map Files ( *.mp)|*.mp|All Files (*.* )|*.*"},
  };
  for (const auto& c : cases) {
    const TExportPreset& preset = ExportPreset(c.format);
    EXPECT_EQ(preset.DefaultExt, c.ext);
    EXPECT_EQ(preset.FileName, c.file);
    EXPECT_EQ(preset.Filter, c.filter);
  }
  EXPECT_EQ(ExportCountText(12), "Exported 12 objects");
  // The wording does not change for a single object.
  EXPECT_EQ(ExportCountText(1), "Exported 1 objects");
  EXPECT_EQ(ExportCountText(0), "Exported 0 objects");
}

}  // namespace
}  // namespace waybook
