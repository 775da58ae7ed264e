// The binary datapacket reader on packets built by the test writer.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "database/datapacket/datapacket_binary.h"
#include "database/datapacket/datapacket_io.h"
#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "packet_builder.h"
#include "packet_compare.h"
#include "sample_packets.h"

namespace waybook::test {
namespace {

// Returns the text of the reader's Error. The "(no error)" result matches none of the expected
// messages, so a packet that opens by mistake fails the caller's check and shows up in its output.
// Other exception types pass through.
std::string errorOf(const std::string& bytes) {
  try {
    ReadBinaryDatapacket(bytes);
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Sends the packet through XML text and back, keeping its change log, so that the binary reader
// can be measured against what the XML reader makes of the same data.
Datapacket xmlTwin(const Datapacket& packet) {
  std::string xml;
  AppendXmlDatapacket(xml, packet, XmlWriteMode::WithChanges);
  return ReadXmlDatapacket(xml);
}

TEST(BinaryReader, MarksTablesReadAsTheirXmlTwins) {
  const struct {
    const char* name;
    Datapacket expected;
    BinPacket binary;
  } cases[] = {
      {"categories", SampleCategories(), ToBinPacket(SampleCategories())},
      {"marks", SampleMarks(), ToBinPacket(SampleMarks())},
      {"marks with changes", SampleMarksWithChanges(), SampleMarksWithChangesBinary()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.binary.Bytes();
    const Datapacket actual = ReadBinaryDatapacket(bytes);
    // The result is compared twice: with the packet built in memory, and with that packet after
    // its trip through XML. The second comparison shows that both readers agree, down to equal
    // records.
    ExpectSamePacket(c.expected, actual);
    const Datapacket twin = xmlTwin(c.expected);
    ExpectSamePacket(twin, actual);
    for (std::size_t r = 0; r < twin.rows.size(); ++r) {
      EXPECT_TRUE(twin.rows[r].record == actual.rows[r].record) << "row " << r + 1;
    }
    // ReadDatapacket gets the same bytes with no hint of their form and has to recognise the
    // binary one itself.
    EXPECT_EQ(ReadDatapacket(bytes).rows.size(), c.expected.rows.size());
  }
}

TEST(BinaryReader, NotChangedFieldsTakeThePreviousVersionOrNull) {
  const Datapacket p = ReadBinaryDatapacket(SampleMarksWithChangesBinary().Bytes());
  // Field positions count from 0, as do the indexes into rows, while the comments count rows from
  // 1: rows[2] is row 3.
  constexpr std::size_t kDescr = 2, kPoints = 5, kPicname = 13;
  // Row 3 edits row 1, row 4 edits row 3: both BLOBs come from row 1.
  EXPECT_EQ(p.rows[2].record.Raw(kDescr), p.rows[0].record.Raw(kDescr));
  EXPECT_EQ(p.rows[2].record.Raw(kPoints), p.rows[0].record.Raw(kPoints));
  // Row 4 reaches this value in two steps, by way of row 3, whose own cell is also marked as not
  // changed. Looking back a single version would not be enough.
  EXPECT_EQ(p.rows[3].record.Raw(kPoints), p.rows[0].record.Raw(kPoints));
  EXPECT_EQ(p.rows[3].record.Raw(kDescr), "new description");
  // An inserted row has no earlier version: never assigned, null.
  EXPECT_TRUE(p.rows[4].record.IsNull(kPicname));
}

// Builds a packed decimal: a precision byte, a byte with sign and scale, then two digits per byte,
// filled with zeros to 18 bytes. Precision 4, scale 2 and the bytes 12 34 (hex) make 12.34. In
// 0x83 the top bit is the minus sign and the rest is scale 3, so the digits 00500 make -0.5. The
// value 0x40 marks a blank, read as null.
std::string bcd(unsigned precision, unsigned signScale, const std::string& digits) {
  std::string v{char(precision), char(signScale)};
  v += digits;
  v.resize(18, '\0');
  return v;
}

// Builds an 80-bit float: 8 bytes of significand, then 2 bytes of sign and exponent. The
// significand has an explicit integer bit, so 0xC000000000000000 is 1 + 0.5; the exponent 0x3FFF
// stands for 2 to the power 0, which makes 1.5.
std::string extended(std::uint64_t significand, std::uint16_t signExponent) {
  return LittleEndian(significand, 8) + LittleEndian(signExponent, 2);
}

// Each case becomes a packet of one row, with the tested field first and a plain integer behind
// it. For the plain numbers here the low half of the type word is the size of the value in bytes;
// for strings and VarBytes it is the size of the length prefix. Packed decimals fill 18 bytes
// whatever it says.
TEST(BinaryReader, DecodesEveryTypeIntoTheTextOfTheXmlForm) {
  const auto withWidth = [](int w) {
    return std::vector{UInt16Property("WIDTH", std::uint16_t(w))};
  };
  float quarter = 0.25f;
  std::uint32_t quarterBits;
  // Copies the bit pattern of the float; a cast would convert 0.25 to the integer 0.
  std::memcpy(&quarterBits, &quarter, 4);
  // Six Cyrillic letters in 12 bytes, hence the length prefix of 12 in the case below: it counts
  // bytes, not characters. The expected text is the same word in Windows-1251, one byte per
  // letter.
  const std::string privet = "\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04";  // UTF-16LE
  // Timestamps are doubles counting milliseconds, with day 1 being 0001-01-01. Day 728326 is
  // 1995-02-02, and the 3903000 ms added in one case are 1 h 5 min 3 s. At midnight the expected
  // text has no time part.
  const double day1995 = 728326.0 * 86400000;
  // The integer cases sit at the limits of their types, where a wrong sign extension shows: the
  // byte FF is -1 as i1 but 255 as ui1. The text cases show that WIDTH does not cut a value: eight
  // characters under a WIDTH of 5 arrive whole.
  const struct {
    const char* name;
    std::uint32_t type;
    std::vector<BinProperty> properties;
    BinCell cell;
    const char* fieldType;
    FieldKind kind;
    std::optional<std::string> text;  // nullopt: null
  } cases[] = {
      {"i1", 0x00010001, {}, Raw("\xFF"), "i1", FieldKind::Integer, "-1"},
      {"i2", kTypeInt2, {}, I16(-32768), "i2", FieldKind::Integer, "-32768"},
      {"i4", kTypeInt4, {}, I32(-2147483647 - 1), "i4", FieldKind::Integer, "-2147483648"},
      {"i8",
       0x00010008,
       {},
       Raw(LittleEndian(std::uint64_t(-5), 8)),
       "i8",
       FieldKind::Integer,
       "-5"},
      {"ui1", 0x00020001, {}, Raw("\xFF"), "ui1", FieldKind::Integer, "255"},
      {"ui4",
       0x00020004,
       {},
       Raw(LittleEndian(4000000000u, 4)),
       "ui4",
       FieldKind::Integer,
       "4000000000"},
      {"boolean", kTypeBool2, {}, Bool16(true), "boolean", FieldKind::Boolean, "TRUE"},
      {"boolean of 1 byte",
       0x00030001,
       {},
       Raw(std::string(1, '\0')),
       "boolean",
       FieldKind::Boolean,
       "FALSE"},
      {"r8", kTypeFloat8, {}, F64(-55.75), "r8", FieldKind::Float, "-55.75"},
      {"r10",
       0x0004000A,
       {},
       Raw(extended(0xC000000000000000ull, 0x3FFF)),
       "r10",
       FieldKind::Float,
       "1.5"},
      {"r4", 0x001B0004, {}, Raw(LittleEndian(quarterBits, 4)), "r4", FieldKind::Float, "0.25"},
      {"date", kTypeDate, {}, I32(728993), "date", FieldKind::Verbatim, "19961130"},
      {"first date", kTypeDate, {}, I32(1), "date", FieldKind::Verbatim, "00010101"},
      {"time", kTypeTime, {}, I32(36000000), "time", FieldKind::Verbatim, "10:00:00000"},
      {"time with ms", kTypeTime, {}, I32(3723004), "time", FieldKind::Verbatim, "01:02:03004"},
      {"timestamp at midnight",
       kTypeTimestamp,
       {},
       F64(day1995),
       "dateTime",
       FieldKind::Verbatim,
       "19950202"},
      {"timestamp",
       kTypeTimestamp,
       {},
       F64(day1995 + 3903000),
       "dateTime",
       FieldKind::Verbatim,
       "19950202T01:05:03000"},
      {"fixed", 0x00050004, withWidth(4), Raw(bcd(4, 2, "\x12\x34")), "fixed", FieldKind::Verbatim,
       "12.34"},
      {"negative fixed",
       0x00050004,
       {},
       Raw(bcd(5, 0x83, std::string("\x00\x50\x00", 3))),
       "fixed",
       FieldKind::Verbatim,
       "-0.5"},
      {"fixedFMT",
       0x00120008,
       {},
       Raw(bcd(10, 0, "\x12\x34\x56\x78\x90")),
       "fixedFMT",
       FieldKind::Verbatim,
       "1234567890"},
      {"blank fixed",
       0x00050004,
       {},
       Raw(bcd(4, 0x40, "")),
       "fixed",
       FieldKind::Verbatim,
       std::nullopt},
      {"string.uni",
       0x004A0002,
       {},
       Raw(LittleEndian(12, 2) + privet),
       "string.uni",
       FieldKind::Text,
       "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"string, 1-byte prefix", kTypeString1, withWidth(255), Str(std::string(255, 's'), 1),
       "string", FieldKind::Text, std::string(255, 's')},
      {"string, 2-byte prefix", kTypeString2, withWidth(256), Str(std::string(1000, 'q'), 2),
       "string", FieldKind::Text, std::string(1000, 'q')},
      {"string longer than WIDTH", kTypeString1, withWidth(5), Str("abcdefgh", 1), "string",
       FieldKind::Text, "abcdefgh"},
      {"empty string", kTypeString1, {}, Str("", 1), "string", FieldKind::Text, ""},
      {"string of length 0",
       kTypeString1,
       {},
       Raw(std::string(1, '\0')),
       "string",
       FieldKind::Text,
       ""},
      {"VarBytes",
       0x004B0002,
       {},
       Raw(LittleEndian(3, 2) + std::string("\0\1\2", 3)),
       "bin.hex",
       FieldKind::Bytes,
       "AAEC"},
      {"Bytes", 0x000B0004, withWidth(4), Raw("\x01\x02\x03\x04"), "bin.hex", FieldKind::Bytes,
       "AQIDBA=="},
      {"BLOB",
       kTypeBlob,
       {StringProperty("SUBTYPE", "Binary")},
       Blob(std::string("\0\0\1", 3)),
       "bin.hex",
       FieldKind::Bytes,
       "AAAB"},
      {"memo",
       kTypeBlob,
       {StringProperty("SUBTYPE", "Text"), UInt16Property("WIDTH", 30)},
       Blob("a\r\nb"),
       "bin.hex",
       FieldKind::Text,
       "a\r\nb"},
      {"empty BLOB", kTypeBlob, {}, Blob(""), "bin.hex", FieldKind::Bytes, std::nullopt},
      {"BLOB never fetched",
       kTypeBlob,
       {},
       Raw(LittleEndian(0x80000000u, 4)),
       "bin.hex",
       FieldKind::Bytes,
       std::nullopt},
      {"null", kTypeInt4, {}, Null(), "i4", FieldKind::Integer, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BinPacket bin;
    // The second field guards the length of the first: a decoder that took one byte too many or
    // too few would read something other than 77 from it.
    bin.fields = {{"tested", c.type, 0, c.properties}, {"after", kTypeInt4, 0, {}}};
    bin.rows = {{0, {c.cell, I32(77)}}};
    const Datapacket p = ReadBinaryDatapacket(bin.Bytes());
    const FieldDef& def = p.fields[0];
    EXPECT_EQ(def.fieldType, c.fieldType);
    EXPECT_EQ(def.kind, c.kind);
    // Null and empty differ by type: a string of length 0 is an empty text, whereas a BLOB of
    // length 0 is null, like one whose length word is 0x80000000.
    EXPECT_EQ(p.rows[0].record.IsNull(0), !c.text.has_value());
    if (c.text) {
      EXPECT_EQ(ValueText(def, p.rows[0].record, 0), *c.text);
    }
    EXPECT_EQ(p.rows[0].record.Int(1), 77) << "the value was not consumed exactly";
  }
}

TEST(BinaryReader, FieldDefinitionsAndParametersTakeTheXmlForm) {
  BinPacket bin;
  // Characters that cannot stand in an attribute name become "_", so "Length (cm)" turns into
  // "Length__cm_" and the real name moves to a fieldname attribute in front. The five flag bits of
  // "Code" yield four attributes, and the ORIGIN property of "Price" yields none.
  bin.fields = {
      {"Length (cm)", 0x00040008, 0, {}},
      {"Code", kTypeInt4, 0x0002 | 0x0004 | 0x0001 | 0x0008 | 0x0010, {}},
      {"Price",
       0x00050006,
       0,
       {UInt16Property("WIDTH", 8), UInt16Property("DECIMALS", 2), StringProperty("ORIGIN", "x")}},
  };
  // Of these eight properties four become parameters: three are dropped for their type or name,
  // and AUTOINCVALUE goes to a member of its own. The dropped ones stand before AUTOINCVALUE, so
  // the reader has to step over their values exactly to find it. 0x8002 must come out unsigned, as
  // 32770.
  bin.properties = {UInt16ArrayProperty("DEFAULT_ORDER", {1, 0x8002}),
                    Int32Property("LCID", 1033),
                    StringProperty("NOTE", "free text"),
                    {"FLAG", 0x00030002, LittleEndian(1, 2)},
                    {"RAW", 0x004B0001, LittleEndian(2, 1) + "ab"},
                    Int32Property("NO/NAME", 1),
                    Int32Property("", 2),
                    Int32Property("AUTOINCVALUE", 12)};
  const Datapacket p = ReadBinaryDatapacket(bin.Bytes());
  using Attrs = std::vector<std::pair<std::string, std::string>>;
  // Compared as a list of pairs, so the order of the attributes counts too.
  EXPECT_EQ(
      p.fields[0].xmlAttributes,
      (Attrs{{"fieldname", "Length (cm)"}, {"attrname", "Length__cm_"}, {"fieldtype", "r8"}}));
  EXPECT_EQ(p.fields[0].name, "Length (cm)");
  EXPECT_EQ(p.fields[1].xmlAttributes, (Attrs{{"attrname", "Code"},
                                              {"fieldtype", "i4"},
                                              {"readonly", "true"},
                                              {"required", "true"},
                                              {"hidden", "true"},
                                              {"linkfield", "true"}}));
  EXPECT_EQ(
      p.fields[2].xmlAttributes,
      (Attrs{{"attrname", "Price"}, {"fieldtype", "fixed"}, {"WIDTH", "8"}, {"DECIMALS", "2"}}));
  EXPECT_EQ(p.autoIncValue, 12);
  // RAW has no text form; "NO/NAME" and "" cannot be attribute names.
  ASSERT_EQ(p.params.size(), 4u);
  const std::pair<std::string, std::string> params[] = {
      {"DEFAULT_ORDER", "1 32770"}, {"LCID", "1033"}, {"NOTE", "free text"}, {"FLAG", "TRUE"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.params[i].name, params[i].first);
    EXPECT_EQ(p.params[i].value, params[i].second);
  }
}

// A small valid packet to damage: an autoincrement id, a string, a memo, a date.
BinPacket basePacket() {
  BinPacket bin;
  bin.fields = {
      {"id", kTypeInt4, kAttrReadOnly, {StringProperty("SUBTYPE", "Autoinc")}},
      {"name", kTypeString1, 0, {UInt16Property("WIDTH", 20)}},
      {"descr", kTypeBlob, 0, {StringProperty("SUBTYPE", "Text")}},
      {"day", kTypeDate, 0, {}},
  };
  bin.properties = {Int32Property("AUTOINCVALUE", 3)};
  // The last two cells of row 2 are null and take no value bytes, so the packet ends with the
  // string "two". The case of a string past the end relies on that: 200 bytes announced, 2 left.
  bin.rows = {{0, {I32(1), Str("one", 1), Blob("text"), I32(728993)}},
              {0, {I32(2), Str("two", 1), Null(), Null()}}};
  return bin;
}

// Works on a copy, so the good packet can serve many cases and calls can be nested. The position
// must lie within the bytes.
std::string withByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

TEST(BinaryReader, DamagedPacketsGiveTheEngineMessageWithPlaceAndReason) {
  const std::string good = basePacket().Bytes();
  // Proves the undamaged packet readable, so each error below is due to its one change.
  ASSERT_NO_THROW(ReadBinaryDatapacket(good));
  // Damages a fresh packet before it is written, for faults in fields, properties or rows. Faults
  // in the header are patched into the finished bytes with withByte instead.
  const auto changed = [](const std::function<void(BinPacket&)>& change) {
    BinPacket bin = basePacket();
    change(bin);
    return bin.Bytes();
  };
  const std::string mismatch = kMismatchInDatapacket;
  const std::string noMeta = kNoMetaData;
  // Header positions patched below: byte 4 holds the version, 12 starts the field count, 14 to 17
  // are the row count, 18 holds flags and 22 starts the position of the first row. With four FF
  // bytes as row count the reader expects 4294967295 rows, finds two and has to stop at the status
  // of row 3. The name "NAME" clashes with "name" because case does not count.
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
    std::string reason;
  } cases[] = {
      {"XML text", "<?xml version=\"1.0\"?>", mismatch, "does not begin with"},
      {"short header", good.substr(0, 10), mismatch, "ends inside the header"},
      {"newer version", withByte(good, 4, 4), mismatch,
       "at byte 4: version 4.0 is newer than this program reads)"},
      {"no metadata flag", withByte(good, 18, 2), noMeta, "no field definitions"},
      {"no fields", withByte(good, 12, 0), noMeta, "no fields"},
      {"field list outside", withByte(good, 9, 0x7F), mismatch, "outside the packet"},
      {"4 billion rows",
       withByte(withByte(good, 14, char(0xFF)), 15, char(0xFF)).replace(16, 2, "\xFF\xFF"),
       mismatch, "ends inside the status of row 3 of 4294967295"},
      {"trailing bytes", good + "xy", mismatch, "2 bytes follow the last row"},
      {"rows elsewhere", withByte(good, 22, char(good[22] + 1)), mismatch, "rows begin at byte"},
      {"string past the end",
       changed([](BinPacket& b) { b.rows[1].cells[1] = Raw(LittleEndian(200, 1) + "ab"); }),
       mismatch, "ends inside the value of field 'name' in row 2 (200 bytes needed, 2 left)"},
      {"huge BLOB",
       changed([](BinPacket& b) { b.rows[0].cells[2] = Raw(LittleEndian(0x7FFFFFFF, 4)); }),
       mismatch, "ends inside the value of field 'descr' in row 1"},
      {"unknown type", changed([](BinPacket& b) { b.fields[3].type = 0x003F0004; }), mismatch,
       "field 'day' has the type word 0x003F0004, which this program cannot read"},
      {"date of 3 bytes", changed([](BinPacket& b) { b.fields[3].type = 0x00060003; }), mismatch,
       "type word 0x00060003"},
      {"nested table", changed([](BinPacket& b) { b.fields[3].type = 0x040E0002; }), mismatch,
       "field 'day' is a nested table"},
      {"object field", changed([](BinPacket& b) { b.fields[3].type = 0x010C0002; }), mismatch,
       "field 'day' is an ADT"},
      {"same name twice", changed([](BinPacket& b) { b.fields[3].name = "NAME"; }), mismatch,
       "field 'NAME' has the same name as an earlier field"},
      {"same attribute name twice", changed([](BinPacket& b) {
         // The names differ, but "a b" takes the attribute name "a_b", and that must be unique as
         // well.
         b.fields[1].name = "a b";
         b.fields[3].name = "a_b";
       }),
       mismatch, "field 'a_b' has the same name as an earlier field"},
      {"field without name", changed([](BinPacket& b) { b.fields[1].name = ""; }), mismatch,
       "field 2 has no name"},
      {"WIDTH of text",
       changed([](BinPacket& b) { b.fields[1].properties = {StringProperty("WIDTH", "20")}; }),
       mismatch, "field 'name': WIDTH is no number"},
      {"odd length prefix", changed([](BinPacket& b) {
         // The low half of the type word asks for a length prefix of 3 bytes, which the reader
         // refuses even for a property it has no use for.
         b.fields[1].properties = {{"X", 0x00490003, "abc"}};
       }),
       mismatch, "has a length prefix of 3 bytes"},
      {"AUTOINCVALUE of text",
       changed([](BinPacket& b) { b.properties = {StringProperty("AUTOINCVALUE", "3")}; }),
       mismatch, "AUTOINCVALUE is no number"},
      {"change log of pairs", changed([](BinPacket& b) {
         // Two values where each entry needs three: a row, the row of its earlier version (0 for
         // none) and a status.
         b.properties = {UInt32ArrayProperty("CHANGE_LOG", {1, 0})};
       }),
       mismatch, "CHANGE_LOG is not a list of triples"},
      {"change log beyond the rows", changed([](BinPacket& b) {
         // Row 9 in a packet of two rows.
         b.properties = {UInt32ArrayProperty("CHANGE_LOG", {9, 0, 4})};
       }),
       mismatch, "CHANGE_LOG names a row that does not exist"},
      {"change log of 4 billion values", changed([](BinPacket& b) {
         // Only the count is stored, with no elements behind it. At 4 bytes each the elements
         // would need 17179869180 bytes, a size that wraps around in 32 bits, so the count has to
         // be checked with wider arithmetic.
         b.properties = {{"CHANGE_LOG", kTypeUInt32Array, LittleEndian(0xFFFFFFFF, 4)}};
       }),
       mismatch, "ends inside the property 'CHANGE_LOG' of the table (4294967295 elements"},
      {"versions in a circle", changed([](BinPacket& b) {
         // Row 1 names row 2 as its earlier version and row 2 names row 1. As both memos are
         // marked as not changed, each would have to come from the other, and a search without a
         // check would never end.
         b.properties = {UInt32ArrayProperty("CHANGE_LOG", {1, 2, 8, 2, 1, 8})};
         b.rows[0].cells[2] = NotChanged();
         b.rows[1].cells[2] = NotChanged();
       }),
       mismatch, "CHANGE_LOG links the versions of a record in a circle"},
      {"day 0", changed([](BinPacket& b) { b.rows[1].cells[3] = I32(0); }), mismatch,
       "the value of field 'day' in row 2 (day 0) is no date"},
      {"time beyond a day", changed([](BinPacket& b) {
         b.fields[3].type = kTypeTime;
         // A day has 86400000 ms, so the last valid time is 86399999 and this is the first value
         // beyond it.
         b.rows[1].cells[3] = I32(86400000);
       }),
       mismatch, "(86400000 ms) is no time of day"},
      {"timestamp NaN", changed([](BinPacket& b) {
         b.fields[3].type = kTypeTimestamp;
         // NaN compares false with any bound, so a test for "too small or too large" alone would
         // let it through.
         b.rows[0].cells[3] = F64(std::numeric_limits<double>::quiet_NaN());
       }),
       mismatch, "is no date and time"},
      {"packed decimal digit 10", changed([](BinPacket& b) {
         b.fields[3].type = 0x00050004;
         // Precision 2 makes both halves of the byte count: digit 1, then A, which is 10 and no
         // decimal digit.
         b.rows[0].cells[3] = Raw(bcd(2, 0, "\x1A"));
       }),
       mismatch, "is no packed decimal"},
      {"wide text of odd length", changed([](BinPacket& b) {
         b.fields[1].type = 0x004A0001;
         // Wide text has two bytes per unit, so 3 bytes cannot be split.
         b.rows[0].cells[1] = Raw(LittleEndian(3, 1) + "abc");
       }),
       mismatch, "has an odd number of bytes"},
      {"ui8 beyond 63 bits", changed([](BinPacket& b) {
         b.fields[3].type = 0x00020008;
         // The value is 2^64 - 1, while a signed 64-bit integer ends at 2^63 - 1; it must be
         // refused, not turned into -1.
         b.rows[0].cells[3] = Raw(LittleEndian(~0ull, 8));
       }),
       mismatch, "is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = errorOf(c.bytes);
    // An error reads as the engine's message, then "(at byte N: reason)". The three checks cover
    // the start, the reason somewhere inside and the closing bracket, leaving the byte position
    // itself open in most cases.
    EXPECT_TRUE(error.starts_with(c.message + " (at byte ")) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with(")")) << error;
  }
}

// Every prefix of a packet but the whole fails with the engine's message.
void expectEveryPrefixFails(const std::string& bytes) {
  // Starts with the empty input and stops one byte short of the whole. It returns at the first
  // wrong result, since a faulty reader would otherwise report almost every length.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const std::string error = errorOf(bytes.substr(0, n));
    if (!error.starts_with(std::string(kMismatchInDatapacket) + " (at byte ")) {
      ADD_FAILURE() << "prefix of " << n << " bytes: " << error;
      return;
    }
  }
  // The whole packet must open, or the failures above would prove nothing about the cuts.
  EXPECT_NO_THROW(ReadBinaryDatapacket(bytes));
}

TEST(BinaryReader, EveryPrefixOfAPacketFailsCleanly) {
  // This packet has a change log and cells marked as not changed, so the cuts also fall inside
  // those; the categories add a packet built by ToBinPacket.
  expectEveryPrefixFails(SampleMarksWithChangesBinary().Bytes());
  expectEveryPrefixFails(ToBinPacket(SampleCategories()).Bytes());
}

}  // namespace
}  // namespace waybook::test
