// The XML form as written: exact bytes, escaping, numbers and round trips.
#include <gtest/gtest.h>

#include <clocale>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/value_text.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "table_builders.h"

namespace waybook {
namespace {

using test::CategoriesPacket;
using test::MarksPacket;

// Merged is the form of a saved file, without row states or a change log; pass another mode to see
// pending changes.
std::string Written(const Datapacket& p, XmlWriteMode mode = XmlWriteMode::Merged) {
  std::string out;
  AppendXmlDatapacket(out, p, mode);
  return out;
}

// The field list as the writer must print it for CategoriesFieldDefs, in the same order. A change
// to those definitions has to be made here too.
constexpr const char* kCatsFields =
    "<FIELDS><FIELD attrname=\"id\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
    "<FIELD attrname=\"name\" fieldtype=\"string\" WIDTH=\"256\"/>"
    "<FIELD attrname=\"visible\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"AfterScale\" fieldtype=\"i2\"/>"
    "<FIELD attrname=\"BeforeScale\" fieldtype=\"i2\"/></FIELDS>";

// Compares the whole text, so the two spaces after the declaration and the order of attributes
// count as well. The name in 8-bit Cyrillic must come out as the same four bytes, and the scales 0
// and 19 are those CategoriesPacket puts in each row.
TEST(XmlForm, WritesOneLineWithShortEmptyElements) {
  const auto p = CategoriesPacket({{1, "\xCA\xE0\xF4\xE5", true}, {2, "Park", false}}, 3);
  EXPECT_EQ(Written(p),
            std::string("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"
                        "<METADATA>") +
                kCatsFields +
                "<PARAMS AUTOINCVALUE=\"3\"/></METADATA><ROWDATA>"
                "<ROW id=\"1\" name=\"\xCA\xE0\xF4\xE5\" visible=\"TRUE\" AfterScale=\"0\" "
                "BeforeScale=\"19\"/>"
                "<ROW id=\"2\" name=\"Park\" visible=\"FALSE\" AfterScale=\"0\" "
                "BeforeScale=\"19\"/>"
                "</ROWDATA></DATAPACKET>");
}

// ROWDATA without rows is still written as a pair of tags, unlike other empty elements, which take
// the short form.
TEST(XmlForm, EmptyTableHasOpenAndCloseRowData) {
  const std::string text = Written(CategoriesPacket({}, 1));
  EXPECT_TRUE(
      text.ends_with("<PARAMS AUTOINCVALUE=\"1\"/></METADATA><ROWDATA></ROWDATA>"
                     "</DATAPACKET>"));
}

// Line breaks, tabs and backslashes become decimal references of three digits. The control byte 01
// and the high byte FF go through unchanged.
TEST(XmlForm, EscapesEverySpecialCharacter) {
  std::string out;
  AppendEscaped(out, "a<b & 'c'\r\nd\\e");
  EXPECT_EQ(out, "a&lt;b &amp; &apos;c&apos;&#013;&#010;d&#092;e");
  out.clear();
  AppendEscaped(out, "\t>\"\x01\xFF");
  EXPECT_EQ(out, "&#009;&gt;&quot;\x01\xFF");
}

// Escaping looks at many bytes at a time: a special byte is escaped wherever
// it falls in a long text, and the bytes around it stay as they were.
TEST(XmlForm, EscapesSpecialBytesAtEveryPlaceOfALongText) {
  const std::string plain = "Plain text, Cyrillic \xCF\xF0\xE8 and digits 0123456789 ok";
  for (const auto& [special, reference] : {std::pair<char, std::string>{'<', "&lt;"},
                                           {'"', "&quot;"},
                                           {'\n', "&#010;"},
                                           {'\\', "&#092;"},
                                           {'&', "&amp;"}}) {
    // Runs up to and including the length of the text, so the special byte also lands before the
    // first byte and after the last.
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      std::string text = plain;
      text.insert(at, 1, special);
      // The bracket shows that AppendEscaped adds to what the string holds and does not replace
      // it.
      std::string out = "[";
      AppendEscaped(out, text);
      ASSERT_EQ(out, "[" + plain.substr(0, at) + reference + plain.substr(at)) << at;
    }
  }
  // Nothing but special bytes: each grows to six, so 40 bytes in become 240 out.
  std::string all(40, '\'');
  std::string out;
  AppendEscaped(out, all);
  std::string expected;
  for (std::size_t i = 0; i < all.size(); ++i) expected += "&apos;";
  EXPECT_EQ(out, expected);
}

TEST(XmlForm, NullFieldsAreLeftOutAndReadBackAsNull) {
  const auto p = MarksPacket({{7, "Well", 1, 0, std::nullopt, std::nullopt}}, 8);
  const std::string text = Written(p);
  // The equals sign matters: the field definition holds attrname="picname", which this search does
  // not match, so a hit could come from a row alone.
  EXPECT_EQ(text.find("picname=\""), std::string::npos);
  EXPECT_EQ(text.find("descr=\""), std::string::npos);
  const Datapacket back = ReadXmlDatapacket(text);
  EXPECT_TRUE(back.rows[0].record.IsNull(13));
  EXPECT_TRUE(back.rows[0].record.IsNull(2));
  // Compares the whole record, so the fields that do have values must survive next to the null
  // ones, 13 and 2 in the numbering of MarksPacket.
  EXPECT_EQ(back.rows[0].record, p.rows[0].record);
}

TEST(XmlForm, FloatsUseAtMostSixteenDigitsAndAPoint) {
  struct Case {
    double value;
    const char* text;
  };
  // The cases lie on both sides of each switch of form: 0.0001 is written out but 9.5e-5 takes an
  // exponent, and 1e15 is written out in its sixteen digits but 1e20 takes an exponent. A negative
  // zero keeps its sign.
  const Case cases[] = {
      {55.75, "55.75"},
      {859.57, "859.57"},
      {0.1, "0.1"},
      {-37.617, "-37.617"},
      {1.0 / 3.0, "0.3333333333333333"},
      {123456789.123456789, "123456789.1234568"},
      {2777815.0, "2777815"},
      {1e20, "1e+20"},
      {1.5e-7, "1.5e-07"},
      {0.0, "0"},
      {-0.0, "-0"},
      {1e15, "1000000000000000"},
      {123456789012345.0, "123456789012345"},
      {0.0001, "0.0001"},
      {-0.00012345, "-0.00012345"},
      {9.5e-5, "9.5e-05"},
      {98765.4321, "98765.4321"},
  };
  // The decimal point never follows the process locale.
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "ru_RU.UTF-8");
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloat(c.value), c.text);
    double back = 0;
    ASSERT_TRUE(ParseFloat(c.text, back)) << c.text;
    // Compares texts, not doubles, because sixteen digits can lose the last bits:
    // 123456789.123456789 is read back from 123456789.1234568 as a slightly different number,
    // which must still print the same.
    EXPECT_EQ(FormatFloat(back), c.text);
  }
  // The locale belongs to the whole process, so it is put back before other tests run.
  std::setlocale(LC_ALL, "C");
  if (!comma) std::puts("note: no locale with a decimal comma installed; checked in C only");
}

TEST(XmlForm, Base64RoundTripsAndRejectsBrokenText) {
  for (std::string bytes : {"", "a", "ab", "abc", "abcd", "\x00\xFF\x80\x7F\x01"}) {
    std::string text;
    AppendBase64(text, bytes);
    std::string back;
    ASSERT_TRUE(DecodeBase64(text, back));
    EXPECT_EQ(back, bytes);
  }
  // Every length up to a few groups of eight, every byte value.
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  for (std::size_t length = 0; length <= 40; ++length) {
    // Two slices for each length, one from the low end of the byte values and one from the high
    // end. At length 0 the second starts at 256, which substr allows because it equals the size.
    for (std::size_t from : {std::size_t(0), std::size_t(256 - length)}) {
      const std::string bytes = all.substr(from, length);
      std::string text;
      AppendBase64(text, bytes);
      // Four characters for each started group of three bytes: 5 bytes give 7 / 3 = 2 groups, so 8
      // characters.
      EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
      std::string back;
      ASSERT_TRUE(DecodeBase64(text, back));
      EXPECT_EQ(back, bytes) << length;
    }
  }
  std::string text;
  // A fixed answer, so that an encoder and a decoder sharing the same mistake can't pass. The 27
  // bytes fill nine groups, so there is no padding.
  AppendBase64(text, "Many hands make light work.");
  EXPECT_EQ(text, "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu");
  std::string ignored;
  EXPECT_TRUE(DecodeBase64("YWJj\r\nZA==", ignored));
  // In turn: a character outside the alphabet, a single leftover character at the start and after
  // a full group (six bits can't make a byte), text after the padding, and one padding sign too
  // many.
  for (const char* bad : {"YW*j", "Y", "YWJjZ", "YQ==YQ==", "YQ==="}) {
    ignored.clear();
    EXPECT_FALSE(DecodeBase64(bad, ignored)) << bad;
  }
}

TEST(XmlForm, WriteReadWriteIsByteIdentical) {
  // The marks mix quotes, line breaks, a tab and markup with an empty name, an empty description
  // next to a null one, a mark with no points and one whose last point repeats the first.
  const auto marks = MarksPacket({{5, "\xC4\xEE\xEC \"\xB9 1\"", 2, 10,
                                   std::string("line1\r\nline2\t<&>\\"), std::string("pin.png")},
                                  {9, "", 2, 10, std::string(""), std::nullopt, std::string()},
                                  {12, "far", 3, -5, std::nullopt, std::string("a b.png"),
                                   test::PointList({{1, 2}, {3, 4}, {1, 2}})}},
                                 13);
  for (const Datapacket* p : {&marks}) {
    const std::string first = Written(*p);
    const std::string second = Written(ReadXmlDatapacket(first));
    EXPECT_EQ(first, second);
  }
}

// The parameters return with their values but not in their old order: AUTOINCVALUE is written
// first although it was read last.
TEST(XmlForm, FieldDefinitionsAndParametersComeBackAsLoaded) {
  const std::string in =
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"id\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
      "<FIELD attrname=\"Notes\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"30\"/>"
      "</FIELDS><PARAMS DEFAULT_ORDER=\"1\" LCID=\"1049\" AUTOINCVALUE=\"7\"/></METADATA>"
      "<ROWDATA><ROW id=\"6\" Notes=\"x\"/></ROWDATA></DATAPACKET>";
  const std::string out = Written(ReadXmlDatapacket(in));
  EXPECT_NE(out.find("<FIELD attrname=\"Notes\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" "
                     "WIDTH=\"30\"/>"),
            std::string::npos);
  EXPECT_NE(out.find("<PARAMS AUTOINCVALUE=\"7\" DEFAULT_ORDER=\"1\" LCID=\"1049\"/>"),
            std::string::npos);
}

// Pending changes travel through the data-as-text form and come back with
// the same count; a saved file holds none of them.
TEST(XmlForm, PendingChangesSurviveTheTextForm) {
  // The marks table is configured against the categories table, so the categories are opened
  // first, and the copy below gets a categories table of its own with the same row.
  DataTable cats("CDCats"), marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.Open(CategoriesPacket({{1, "A"}}, 2));
  marks.Open(MarksPacket({{1, "m1", 1}, {2, "m2", 1}, {3, "m3", 1}}, 4));
  marks.First();
  marks.Edit();
  marks.SetAsString(marks.Field("name"), "m1 edited");
  marks.Post();
  marks.Insert();
  marks.SetAsString(marks.Field("name"), "new");
  marks.SetBytes(marks.Field("lonlatarr"), test::PointRecord(1, 1));
  marks.Post();
  marks.First();
  marks.Delete();
  // One edit, one insert and one delete, each counted once.
  ASSERT_EQ(marks.ChangeCount(), 3);

  const std::string text = marks.DataAsText();
  EXPECT_NE(text.find("RowState="), std::string::npos);
  EXPECT_NE(text.find("CHANGE_LOG=\""), std::string::npos);

  DataTable cats2("CDCats"), marks2("CDMarks");
  ConfigureCategoriesTable(cats2);
  ConfigureMarksTable(marks2, cats2);
  cats2.Open(CategoriesPacket({{1, "A"}}, 2));
  marks2.SetDataFromText(text);
  EXPECT_EQ(marks2.ChangeCount(), 3);
  // Stronger than the count: equal texts mean that the row states, the order of the rows and the
  // log itself came back too.
  EXPECT_EQ(marks2.DataAsText(), text);
  EXPECT_EQ(marks2.XmlText(XmlWriteMode::Merged), marks.XmlText(XmlWriteMode::Merged));

  // A description cleared by an edit stays cleared through the text form.
  marks.First();
  // In a modified row a blob that is left out stands for the earlier value, so the text must tell
  // a cleared description from an untouched one. Hence two edits: the first sets a text, the
  // second clears it, and a reader that mixed up the two cases would bring back "old text".
  marks.Edit();
  marks.SetAsString(marks.Field("descr"), "old text");
  marks.Post();
  marks.Edit();
  marks.SetNull(marks.Field("descr"));
  marks.Post();
  marks2.SetDataFromText(marks.DataAsText());
  // A bookmark of one table finds its row in the other because the second was loaded from the text
  // of the first.
  ASSERT_TRUE(marks2.GotoBookmark(marks.GetBookmark()));
  EXPECT_EQ(marks2.AsString(marks2.Field("descr")), "");

  const std::string saved = marks.XmlText(XmlWriteMode::Merged);
  EXPECT_EQ(saved.find("RowState"), std::string::npos);
  EXPECT_EQ(saved.find("CHANGE_LOG"), std::string::npos);
}

}  // namespace
}  // namespace waybook
