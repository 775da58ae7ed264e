// Reading the XML form: the variations of XML, encodings and damaged input.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "database/datapacket/value_text.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "table_builders.h"

namespace waybook {
namespace {

namespace fs = std::filesystem;

// Ends after FIELDS with METADATA still open, so that a test can add its own PARAMS, for example
// with a change log. kHead closes METADATA for tests that need none; it is built from kFields and
// so must come after it.
const std::string kFields =
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"id\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
    "<FIELD attrname=\"name\" fieldtype=\"string\" WIDTH=\"256\"/>"
    "<FIELD attrname=\"visible\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"AfterScale\" fieldtype=\"i2\"/>"
    "<FIELD attrname=\"BeforeScale\" fieldtype=\"i2\"/></FIELDS>";
const std::string kHead = kFields + "<PARAMS AUTOINCVALUE=\"3\"/></METADATA>";

// The text that the variants must come to. It is made by the reader and writer themselves, so the
// test shows that the variants agree with the plain form, not that the plain form has certain
// bytes. BeforeScale is left out of the row and stays null.
std::string Canonical() {
  std::string out;
  AppendXmlDatapacket(out,
                      ReadXmlDatapacket(kHead + "<ROWDATA><ROW id=\"1\" name=\"\xC6\xE8\xEB &amp; "
                                                "A\" visible=\"TRUE\" AfterScale=\"-2\"/>"
                                                "</ROWDATA></DATAPACKET>"),
                      XmlWriteMode::Merged);
  return out;
}

// Brings a text to the writer's own form, so that differences of layout, quotes, attribute order
// and encoding drop out and what is left to compare is the data.
std::string Reread(const std::string& text) {
  std::string out;
  AppendXmlDatapacket(out, ReadXmlDatapacket(text), XmlWriteMode::Merged);
  return out;
}

// The name is the same three Cyrillic letters throughout: C6 E8 EB in windows-1251 and D0 96 D0 B8
// D0 BB in UTF-8. The packet holds the 8-bit form, so UTF-8 input has to be converted while
// reading.
TEST(XmlReading, AcceptsTheUsualVariationsOfXml) {
  const std::string rowdata =
      "<ROWDATA><ROW id=\"1\" name=\"\xC6\xE8\xEB &amp; A\" visible=\"TRUE\" "
      "AfterScale=\"-2\"/></ROWDATA></DATAPACKET>";
  // The variant with white space also uses single quotes, spaces around an equals sign, another
  // attribute order, "true" in small letters, an end tag for FIELD and an attribute that is no
  // field, which is passed over. Where UTF-8 is declared, the bytes decide: C6 followed by E8 is
  // not valid UTF-8, so that text is read as 8-bit. Reference 1046 is the letter stored as C6.
  const std::pair<const char*, std::string> variants[] = {
      {"no declaration", kHead + rowdata},
      {"declaration naming windows-1251",
       "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>" + kHead + rowdata},
      {"white space and comments between elements",
       "<?xml version=\"1.0\"?>\r\n<!-- saved -->\n<DATAPACKET Version=\"2.0\">\n <METADATA>\n"
       "  <FIELDS>\n"
       "   <FIELD attrname=\"id\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\" />\n"
       "   <FIELD attrname=\"name\" fieldtype=\"string\" WIDTH=\"256\"></FIELD>\n"
       "   <FIELD attrname=\"visible\" fieldtype=\"boolean\"/>\n"
       "   <FIELD attrname=\"AfterScale\" fieldtype=\"i2\"/>\n"
       "   <FIELD attrname=\"BeforeScale\" fieldtype=\"i2\"/>\n  </FIELDS>\n"
       "  <PARAMS AUTOINCVALUE = '3' />\n </METADATA>\n <ROWDATA>\n" +
           std::string("  <ROW AfterScale=\"-2\" visible=\"true\" name='\xC6\xE8\xEB &#38; "
                       "&#x41;' id=\"1\" Unknown=\"x\" />\n </ROWDATA>\n</DATAPACKET>\n")},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + kHead +
                                    "<ROWDATA><ROW id=\"1\" name=\"\xD0\x96\xD0\xB8\xD0\xBB "
                                    "&amp; A\" visible=\"TRUE\" AfterScale=\"-2\"/>"
                                    "</ROWDATA></DATAPACKET>"},
      {"declared and valid UTF-8",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + kHead +
           "<ROWDATA><ROW id=\"1\" name=\"\xD0\x96\xD0\xB8\xD0\xBB &amp; A\" visible=\"TRUE\" "
           "AfterScale=\"-2\"/></ROWDATA></DATAPACKET>"},
      {"declared UTF-8 that is not: 8-bit text",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + kHead + rowdata},
      {"character reference to a Cyrillic letter",
       kHead + "<ROWDATA><ROW id=\"1\" name=\"&#1046;\xE8\xEB &amp; A\" visible=\"TRUE\" "
               "AfterScale=\"-2\"/></ROWDATA></DATAPACKET>"},
  };
  const std::string expected = Canonical();
  for (const auto& [what, text] : variants) {
    // Names the variant in a failure, since the loop body is the same for each.
    SCOPED_TRACE(what);
    EXPECT_EQ(Reread(text), expected);
  }
}

TEST(XmlReading, DamagedPacketsGiveTheEngineMessages) {
  // Without a DATAPACKET root the answer is a mismatch; with the root but no usable field list it
  // is missing metadata; faults after that are mismatches again. Numbers are held to the field's
  // size: 99999999999 is beyond the i4 limit of 2147483647, and 40000 beyond the i2 limit of
  // 32767. A change log comes in groups of three numbers, so "1 0" is cut short.
  const std::pair<std::string, std::string> cases[] = {
      {"", kMismatchInDatapacket},
      {"plain text", kMismatchInDatapacket},
      {"<OTHER/>", kMismatchInDatapacket},
      {"<DATAPACKET Version=\"2.0\"/>", kNoMetaData},
      {"<DATAPACKET><ROWDATA></ROWDATA></DATAPACKET>", kNoMetaData},
      {"<DATAPACKET><METADATA/><ROWDATA></ROWDATA></DATAPACKET>", kNoMetaData},
      {"<DATAPACKET><METADATA><FIELDS></FIELDS></METADATA></DATAPACKET>", kNoMetaData},
      {kHead, kMismatchInDatapacket},
      {kHead + "<ROWDATA><ROW id=\"1", kMismatchInDatapacket},
      {kHead + "<ROWDATA><ROW id=\"x\"/></ROWDATA></DATAPACKET>", kMismatchInDatapacket},
      {kHead + "<ROWDATA><ROW id=\"99999999999\"/></ROWDATA></DATAPACKET>", kMismatchInDatapacket},
      {kHead + "<ROWDATA><ROW AfterScale=\"40000\"/></ROWDATA></DATAPACKET>",
       kMismatchInDatapacket},
      {kHead + "<ROWDATA><ROW visible=\"yes\"/></ROWDATA></DATAPACKET>", kMismatchInDatapacket},
      {kHead + "<ROWDATA><ROW name=\"&bogus;\"/></ROWDATA></DATAPACKET>", kMismatchInDatapacket},
      {kHead + "<ROWDATA><ROW name=\"a<b\"/></ROWDATA></DATAPACKET>", kMismatchInDatapacket},
      {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"b\" fieldtype=\"bin.hex\" "
       "SUBTYPE=\"Binary\"/></FIELDS></METADATA><ROWDATA><ROW b=\"@@@\"/></ROWDATA>"
       "</DATAPACKET>",
       kMismatchInDatapacket},
      {"<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"i4\"/></FIELDS></METADATA>"
       "</DATAPACKET>",
       kMismatchInDatapacket},
      {kFields + "<PARAMS CHANGE_LOG=\"1 0\"/></METADATA><ROWDATA></ROWDATA></DATAPACKET>",
       kMismatchInDatapacket},
      // Fields added after rows: those rows would have no place for them.
      {kHead + "<ROWDATA><ROW id=\"1\"/></ROWDATA>" + kHead +
           "<ROWDATA><ROW id=\"2\"/></ROWDATA></DATAPACKET>",
       kMismatchInDatapacket},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    // Error alone is caught, so an exception of another type escapes and fails the test as well.
    try {
      ReadXmlDatapacket(text);
      ADD_FAILURE() << "read without error";
    } catch (const Error& e) {
      // Compares the beginning, because the reader adds details such as the byte position after
      // the message.
      EXPECT_TRUE(std::string(e.what()).starts_with(message)) << e.what();
    }
  }
}

TEST(XmlReading, EveryPrefixFailsCleanlyOrReadsTheWholePacket) {
  std::string full;
  AppendXmlDatapacket(
      full,
      test::MarksPacket({{1, "a", 1, 0, std::string("d\r\n"), std::string("p")}, {2, "b", 1}}, 3),
      XmlWriteMode::Merged);
  // The position just past the closing tag, which is 13 characters long. Below it a prefix must
  // fail; from it on the packet is complete, and a reader may accept it even if something trailing
  // is cut off.
  const std::size_t end = full.find("</DATAPACKET>") + 13;
  for (std::size_t n = 0; n < full.size(); ++n) {
    try {
      // A view and not a copy, so the bytes after the prefix are still there in memory. A reader
      // that trusted a terminating zero would run on into them and accept a prefix that must fail.
      ReadXmlDatapacket(std::string_view(full).substr(0, n));
      EXPECT_GE(n, end) << "a prefix of " << n << " bytes was read";
    } catch (const Error& e) {
      EXPECT_LT(n, end);
      EXPECT_NE(std::string(e.what()).find("at byte"), std::string::npos);
    }
  }
}

// A file is read from a buffer whose pages are given back as the reading
// passes them; damage far behind such a point must still be reported as the
// reader reports it from memory, and a sound file must read whole.
TEST(XmlReading, LargeFilesReadAsFromMemoryDamagedOrNot) {
  // Built by hand with three fields, one of them a blob, so that a row puts an entity, a number
  // and Base64 through the reader.
  std::string good =
      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"id\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"name\" fieldtype=\"string\" WIDTH=\"64\"/>"
      "<FIELD attrname=\"lonlat\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>";
  constexpr int kRows = 400000;  // about 24 MB, several release steps
  for (int i = 0; i < kRows; ++i) {
    good += "<ROW id=\"" + std::to_string(i) + "\" name=\"place &amp; " + std::to_string(i) +
            "\" lonlat=\"AAECAwQFBgc=\"/>";
  }
  // Remembered so that the damaged variants can replace the last row, behind nearly the whole of
  // the file.
  const std::size_t lastRow = good.rfind("<ROW");
  good += "</ROWDATA></DATAPACKET>";
  // Keeps what lies before the last row, puts in the given one and closes the packet again, so the
  // row is the one thing damaged.
  auto withLastRow = [&](const std::string& row) {
    return good.substr(0, lastRow) + row + "</ROWDATA></DATAPACKET>";
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"cut inside a value deep in the file", good.substr(0, good.size() - 40)},
      {"bad Base64 in the last row", withLastRow("<ROW id=\"1\" name=\"x\" lonlat=\"@@@@\"/>")},
      {"bad number in the last row", withLastRow("<ROW id=\"12x\" name=\"x\"/>")},
      {"sound", good},
  };
  // One file for the four cases, written over each time and removed at the end.
  const fs::path file = fs::temp_directory_path() / "waybook-large-read.sml";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The stream is a temporary, closed at the end of this statement, so the content is in the
    // file before the table opens it.
    std::ofstream(file, std::ios::binary) << c.text;
    std::string expected;
    std::string fromMemory;
    try {
      AppendXmlDatapacket(fromMemory, ReadXmlDatapacket(c.text), XmlWriteMode::Merged);
    } catch (const Error& e) {
      // The reader's own message, byte position included, with what the table adds: its name in
      // front and the file behind. If reading from memory succeeds, expected stays empty.
      expected = std::string("T: ") + e.what() + " in file '" + file.string() + "'";
    }
    DataTable table("T");
    try {
      table.LoadFromFile(file);
      // Reached when the file was read. A text that failed from memory has left a message in
      // expected, so a fault missed in the file shows here; the opposite case shows in the handler
      // below.
      EXPECT_EQ(expected, "") << "read without error";
      EXPECT_EQ(table.RecordCount(), kRows);
      // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print both texts, many
      // megabytes each, on a failure.
      EXPECT_TRUE(table.XmlText(XmlWriteMode::Merged) == fromMemory) << "not the same data";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
  fs::remove(file);
}

// Files are read in steps as the scanner asks for more, and a tag cut by
// the end of a step is read again whole: with small steps the cuts fall
// everywhere, and every text must read as it reads from memory.
TEST(XmlReading, AFileReadInStepsReadsAsFromMemory) {
  std::vector<test::MarkRow> rows;
  // Descriptions of 0 to 96 letters give the rows different lengths, so step ends fall at
  // different places in the tags. The names need escaping, which puts entities across some of the
  // cuts too.
  for (int i = 0; i < 1500; ++i) {
    rows.push_back({i, "mark & \"" + std::to_string(i) + "\" <x>", 1 + i % 3, i % 20,
                    std::string(std::size_t(i % 97), 'd') + "\r\n\xC6", std::string("pic")});
  }
  std::string full;
  AppendXmlDatapacket(full, test::MarksPacket(rows, 1500), XmlWriteMode::Merged);
  std::vector<std::string> texts = {full};
  // About forty prefixes, from 7 bytes on. The odd 13 keeps the cuts from following a regular
  // pattern in the rows.
  for (std::size_t cut = 7; cut < full.size(); cut += full.size() / 40 + 13) {
    texts.push_back(full.substr(0, cut));
  }
  std::string damaged = full;
  // Skips the four characters of id=" and puts a letter where a digit stood. Searching from the
  // end finds a value in the last row, so the fault comes after nearly everything has been read.
  damaged.replace(damaged.rfind("id=\"") + 4, 1, "x");
  texts.push_back(damaged);

  const fs::path file = fs::temp_directory_path() / "waybook-steps.sml";
  for (const std::string& text : texts) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    std::string expected;
    try {
      AppendXmlDatapacket(expected, ReadXmlDatapacket(text), XmlWriteMode::Merged);
    } catch (const Error& e) {
      // A failure becomes text as well, so that one comparison serves both outcomes: the same
      // packet, or the same message at the same byte. A written packet starts with its XML
      // declaration and can't be taken for an error.
      expected = std::string("error: ") + e.what();
    }
    // On one thread, and on two from the middle of every text.
    for (const std::size_t parallelFrom : {kParallelReadFrom, std::size_t(0)}) {
      // Both steps are far smaller than the full text, so it takes many reads. The second is three
      // times the first, so its ends cut other tags.
      for (const std::size_t step : {std::size_t(4096), std::size_t(3 * 4096)}) {
        std::string actual;
        try {
          FileWindow window(file, step);
          AppendXmlDatapacket(actual, ReadXmlDatapacket(window, parallelFrom),
                              XmlWriteMode::Merged);
        } catch (const Error& e) {
          actual = std::string("error: ") + e.what();
        }
        // Stops at the first difference and prints the start of the result, enough to show an
        // error message without filling the log.
        ASSERT_TRUE(actual == expected)
            << text.size() << " bytes in steps of " << step << ", parallel from " << parallelFrom
            << ": " << actual.substr(0, 200);
      }
    }
  }
  fs::remove(file);
}

// The second half of the rows is read on another thread from the first
// "<ROW" after the middle of the file. Where that is no ROW tag of the rows
// (text in a comment, CDATA or another element, or after the rows), or
// where the halves hang together through the change log, the packet must
// read as one reading from the start reads it, changes and failures alike.
TEST(XmlReading, RowsReadOnTwoThreadsReadAsOneReading) {
  const std::string fields =
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"b\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/></FIELDS>";
  // Rows numbered from first to first + count - 1, each with the blob "abc". Since the numbers run
  // on from call to call, a row lost, doubled or out of place shows in the result.
  const auto rows = [](int first, int count) {
    std::string out;
    for (int i = first; i < first + count; ++i) {
      out += "<ROW n=\"" + std::to_string(i) + "\" b=\"YWJj\"/>";
    }
    return out;
  };
  std::string fakeRows;  // "<ROW" all over, in something that holds no rows
  // Zero and negative numbers, which the real rows in these cases don't use below zero, so a fake
  // row taken for a real one is easy to spot. The 300 lines outweigh the 100 real rows on either
  // side, which puts the middle of the file among them.
  for (int i = 0; i < 300; ++i) fakeRows += "<ROW n=\"" + std::to_string(-i) + "\"/>\n";
  const std::string head = fields + "<PARAMS/></METADATA><ROWDATA>";
  const std::string tail = "</ROWDATA></DATAPACKET>";
  // Modified rows in the second half whose earlier versions, and blobs, are
  // in the first.
  std::string changes = fields + "<PARAMS CHANGE_LOG=\"";
  // Groups of a row, its earlier version and 8 for a modification, with rows counted from 1: the
  // first group is "201 1 8", so row 201 takes the place of row 1, and the last is "400 200 8".
  for (int i = 1; i <= 200; ++i) {
    changes += std::to_string(200 + i) + " " + std::to_string(i) + " 8 ";
  }
  changes += "\"/></METADATA><ROWDATA>";
  // Rows 1 to 200, the earlier versions, each with a blob.
  for (int i = 1; i <= 200; ++i) {
    changes += "<ROW RowState=\"1\" n=\"" + std::to_string(i) + "\" b=\"YWJj\"/>";
  }
  // Rows 201 to 400 carry no blob of their own. Each takes that of its earlier version, which a
  // thread that starts in the middle has not read itself.
  for (int i = 1; i <= 200; ++i)
    changes += "<ROW RowState=\"8\" n=\"" + std::to_string(-i) + "\"/>";
  changes += tail;

  // With two faults the one nearer the start must be reported, even if the other thread meets its
  // own first. With a fault in the second half alone, the byte position must still count from the
  // start of the file. The case with 20 rows is short so that the middle falls into the comment
  // after them.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a comment across the middle",
       head + rows(0, 100) + "<!--" + fakeRows + "-->" + rows(100, 100) + tail},
      {"CDATA across the middle",
       head + rows(0, 100) + "<![CDATA[" + fakeRows + "]]>" + rows(100, 100) + tail},
      {"another element across the middle",
       head + rows(0, 100) + "<OTHER>" + fakeRows + "</OTHER>" + rows(100, 100) + tail},
      {"a processing instruction across the middle",
       head + rows(0, 100) + "<?note " + fakeRows + "?>" + rows(100, 100) + tail},
      {"a comment after the rows",
       head + rows(0, 20) + "</ROWDATA><!--" + fakeRows + fakeRows + "--></DATAPACKET>"},
      {"two ROWDATA elements", head + rows(0, 150) + "</ROWDATA><ROWDATA>" + rows(150, 150) + tail},
      {"the change log across the halves", changes},
      {"damaged in both halves", head + rows(0, 100) + "<ROW n=\"1x\"/>" + rows(100, 100) +
                                     "<ROW n=\"2x\"/>" + rows(200, 100) + tail},
      {"damaged in the second half",
       head + rows(0, 200) + "<ROW b=\"@@\"/>" + rows(200, 10) + tail},
      {"the rows not closed", head + rows(0, 300)},
  };
  const fs::path file = fs::temp_directory_path() / "waybook-two-threads.sml";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    std::string expected;
    try {
      // Written with changes, because a merged text would hide a change log or row states that
      // were read wrongly.
      AppendXmlDatapacket(expected, ReadXmlDatapacket(c.text), XmlWriteMode::WithChanges);
    } catch (const Error& e) {
      expected = std::string("error: ") + e.what();
    }
    // The small step makes the window refill within a text; with 2 MB each of these texts fits in
    // one step.
    for (const std::size_t step : {std::size_t(4096), std::size_t(2) << 20}) {
      std::string actual;
      try {
        FileWindow window(file, step);
        // Zero asks for two threads whatever the size, as these texts are small.
        AppendXmlDatapacket(actual, ReadXmlDatapacket(window, 0), XmlWriteMode::WithChanges);
      } catch (const Error& e) {
        actual = std::string("error: ") + e.what();
      }
      EXPECT_TRUE(actual == expected) << "in steps of " << step << ": " << actual.substr(0, 300);
    }
  }
  fs::remove(file);
}

TEST(XmlReading, NumbersReadExactlyAsTheLibraryReadsThem) {
  // The reference for ParseFloat. std::from_chars takes no leading plus, so one is removed first;
  // "+-5" thereby counts as -5. The whole text must be used up, which refuses "1 " and "1,5", and
  // from_chars skips no white space, which refuses " 1".
  const auto libraryFloat = [](std::string_view text, double& value) {
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
  };
  // The same rules for 64-bit integers; from_chars reports a value out of range as an error, so
  // overflow counts as refused.
  const auto libraryInteger = [](std::string_view text, std::int64_t& value) {
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
  };
  // The edges: 9007199254740992 is 2^53, after which a double no longer holds each integer, so
  // rounding matters. 9223372036854775807 and -9223372036854775808 are the limits of 64 bits, each
  // followed by the first value beyond. Long runs of zeros add digits without changing the size of
  // the number.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0",
                                    "-0.0",
                                    "0.5",
                                    ".5",
                                    "5.",
                                    ".",
                                    "-",
                                    "+",
                                    "+-5",
                                    "--5",
                                    "1e5",
                                    "1E-3",
                                    "inf",
                                    "nan",
                                    " 1",
                                    "1 ",
                                    "1,5",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "9007199254740993.5",
                                    "0.1234567890123456789",
                                    "1234567890123456789",
                                    "9223372036854775807",
                                    "9223372036854775808",
                                    "-9223372036854775808",
                                    "-9223372036854775809",
                                    "00000000000000000000001",
                                    "1.0000000000000000000001"};
  unsigned seed = 2024;
  // A small generator with a fixed seed, so a failure comes back on the next run. Unsigned
  // overflow wraps by definition, and the shift drops the lowest bits, which repeat after few
  // steps in such a generator.
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int i = 0; i < 20000; ++i) {
    std::string text = next() % 3 == 0 ? "-" : "";
    // One to 22 digits, so some of the numbers don't fit in 64 bits.
    const unsigned digits = 1 + next() % 22;
    // A point is written for places 1 to digits - 1. Place 0 and those past the last digit leave
    // it out, so some texts are whole numbers: with three digits, place 1 gives a text like 4.07
    // and place 3 one like 407.
    const unsigned point = next() % (digits + 2);
    for (unsigned d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += char('0' + next() % 10);
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    double value = 0, expected = 0;
    // The two must agree on refusing a text as well as on reading it.
    ASSERT_EQ(ParseFloat(text, value), libraryFloat(text, expected));
    if (libraryFloat(text, expected)) {
      // Compares the bits, since == takes -0 and 0 for equal and a NaN for different from itself.
      // A last bit rounded the other way shows as well.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected));
    }
    // The same texts go to the integer reader, where a point or an exponent must lead both sides
    // to refuse.
    std::int64_t integer = 0, expectedInteger = 0;
    ASSERT_EQ(ParseInteger(text, integer), libraryInteger(text, expectedInteger));
    if (libraryInteger(text, expectedInteger)) {
      EXPECT_EQ(integer, expectedInteger);
    }
  }
}

TEST(XmlReading, Base64DecodesWhereverItsBreaksAndFaultsFall) {
  unsigned seed = 77;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  // Lengths up to 199 bring each kind of padding and texts from nothing to 268 characters, so
  // breaks and faults fall at the start, inside and at the end of long runs.
  for (std::size_t length = 0; length < 200; ++length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes += char(next());
    std::string text;
    AppendBase64(text, bytes);
    SCOPED_TRACE(text);
    std::string back;
    ASSERT_TRUE(DecodeBase64(text, back));
    ASSERT_EQ(back, bytes);
    // Tries each of the first 17 places and then moves in growing steps, 2 from place 16 and 3
    // from about 32, to keep the number of decodings down for long texts.
    for (std::size_t at = 0; at < text.size(); at += 1 + at / 16) {
      // A line break anywhere is read over; a stray byte anywhere is refused.
      std::string broken = text.substr(0, at) + "\r\n" + text.substr(at);
      back.clear();
      ASSERT_TRUE(DecodeBase64(broken, back)) << at;
      ASSERT_EQ(back, bytes) << at;
      // Two printable characters outside the alphabet, a byte above 127 and a zero. The high byte
      // would be a negative index where char is signed, and the zero must not be taken for the end
      // of the text.
      for (const char stray : {'*', '-', '\xC0', '\0'}) {
        broken = text;
        broken[at] = stray;
        // Filled beforehand to check that a failed decoding leaves the output as it was, with no
        // part of the bytes before the fault.
        back = "kept";
        ASSERT_FALSE(DecodeBase64(broken, back)) << at;
        EXPECT_EQ(back, "kept");
      }
    }
  }
}

TEST(XmlReading, PacketWithAChangeLogOpensWithThoseChangesPending) {
  // The log has two groups of three. The second, "2 1 8", makes row 2 a modification of row 1, so
  // the two ROW elements are two versions of a single record.
  const std::string text =
      kFields +
      "<PARAMS AUTOINCVALUE=\"3\" CHANGE_LOG=\"1 0 4 2 1 8\"/></METADATA><ROWDATA>"
      "<ROW RowState=\"5\" id=\"1\" name=\"a\"/><ROW RowState=\"12\" id=\"1\" name=\"b\"/>"
      "</ROWDATA></DATAPACKET>";
  DataTable cats("CDCats");
  ConfigureCategoriesTable(cats);
  cats.SetDataFromText(text);
  EXPECT_EQ(cats.ChangeCount(), 2);
  // The older version stays in the packet but is not counted as a record; the table shows the
  // newer one, named "b".
  ASSERT_EQ(cats.RecordCount(), 1);
  EXPECT_EQ(cats.AsString(cats.Field("name")), "b");
  cats.MergeChangeLog();
  EXPECT_EQ(cats.ChangeCount(), 0);
  // After the merge one row is left, without a row state, so the search also covers the start of
  // ROWDATA.
  EXPECT_NE(cats.XmlText(XmlWriteMode::Merged).find("<ROWDATA><ROW id=\"1\" name=\"b\"/>"),
            std::string::npos);
}

TEST(XmlReading, ModifiedRowWithoutABlobKeepsThePreviousOne) {
  const std::string text =
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"b\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/></FIELDS>"
      "<PARAMS CHANGE_LOG=\"2 1 8\"/></METADATA><ROWDATA><ROW RowState=\"1\" n=\"1\" b=\"YWJj\"/>"
      "<ROW RowState=\"8\" n=\"2\"/></ROWDATA></DATAPACKET>";
  const Datapacket p = ReadXmlDatapacket(text);
  // Row 2 of the log is index 1 here, since rows of the vector count from 0. The blob comes from
  // row 1, where YWJj stands for "abc".
  EXPECT_EQ(p.rows[1].record.Raw(1), "abc");
}

TEST(TableOpening, ErrorsNameTheTableTheFieldAndTheFile) {
  DataTable cats("CDCats"), marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  // Turns an exception into its message. "no error" stands for a call that went through, so an
  // error that fails to appear shows as a difference between texts.
  auto messageOf = [&](const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };

  Datapacket noPicname = test::MarksPacket({}, 1);
  // Field 13 is picname, as in MarksPacket. The packet has no rows, so the check of the fields
  // alone must refuse it.
  noPicname.fields.erase(noPicname.fields.begin() + 13);
  EXPECT_EQ(messageOf([&] { marks.Open(noPicname); }), "CDMarks: Field 'picname' not found");
  // A refused packet must leave the table closed, not half open with the wrong fields. The next
  // attempts start from that state.
  EXPECT_FALSE(marks.Active());

  Datapacket wrongType = test::MarksPacket({}, 1);
  // Field 3 keeps its name but becomes a floating-point number, so it is found and fails on its
  // type.
  wrongType.fields[3] = MakeFieldDef("scale1", "r8");
  EXPECT_EQ(messageOf([&] { marks.Open(wrongType); }),
            "CDMarks: Type mismatch for field 'scale1', expecting: Integer actual: Float");
  EXPECT_FALSE(marks.Active());

  // The folder itself is missing, so opening the file fails in the system, and the message must
  // carry the system's reason next to the table and the path.
  const fs::path missing = fs::temp_directory_path() / "no-such-dir-waybook" / "marks.sml";
  const std::string m = messageOf([&] { marks.LoadFromFile(missing); });
  EXPECT_TRUE(m.starts_with("CDMarks: ")) << m;
  EXPECT_NE(m.find(missing.string()), std::string::npos) << m;
  EXPECT_NE(m.find("No such file or directory"), std::string::npos) << m;

  const fs::path bad = fs::temp_directory_path() / "waybook-bad-marks.sml";
  std::ofstream(bad) << "<DATAPACKET Version=\"2.0\"/>";
  const std::string m2 = messageOf([&] { marks.LoadFromFile(bad); });
  // The reader's message comes right after the table's name, and the path somewhere behind it, so
  // all that is needed to find the bad file is in one text.
  EXPECT_TRUE(m2.starts_with(std::string("CDMarks: ") + kNoMetaData)) << m2;
  EXPECT_NE(m2.find(bad.string()), std::string::npos) << m2;
  EXPECT_FALSE(marks.Active());
  fs::remove(bad);

  // None of the attempts above opened the table. Merging on a closed table is an error, while
  // asking for the number of changes is not and gives 0.
  EXPECT_EQ(messageOf([&] { marks.MergeChangeLog(); }),
            "CDMarks: Cannot perform this operation on a closed dataset");
  EXPECT_EQ(marks.ChangeCount(), 0);
}

// Real packets written by the table engine: each reads, and what we write of
// it reads back to the same packet.
TEST(SharedFixtures, XmlPacketsOfTheEngineRoundTrip) {
  const fs::path dir = fs::path(SHARED_FIXTURES_DIR) / "datapackets";
  // Skipped rather than failed, so the tests can run where the fixtures are not present.
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared fixtures at " << dir;
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    // Counted so that a folder without XML packets fails at the end and does not pass with nothing
    // checked.
    ++seen;
    DataTable table("Table");
    table.LoadFromFile(entry.path());
    EXPECT_GT(table.RecordCount(), 0);
    const std::string once = table.DataAsText();
    DataTable again("Table");
    again.SetDataFromText(once);
    // Compares our own two writings, not the bytes of the fixture, so a packet laid out
    // differently still passes if its data holds. DataAsText keeps pending changes, so a change
    // log in a fixture is covered too.
    EXPECT_EQ(again.DataAsText(), once);
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace waybook
