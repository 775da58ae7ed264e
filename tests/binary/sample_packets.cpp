/*
 * Builds the sample packets from fixed values chosen at the edges: names of 255 and 256 bytes,
 * empty and missing text, limits of the integer types. The Datapacket samples are filled row by
 * row through RecordBuilder, by field position. SampleMarksWithChangesBinary converts its
 * Datapacket counterpart and then marks some cells as unchanged, so the counterpart holds the
 * values those cells should resolve to. EveryTypeBinary fills the binary structures directly,
 * since ToBinPacket handles only the types of the marks tables.
 */
#include "sample_packets.h"

#include <cmath>
#include <optional>

#include "database/project/marks_tables.h"
#include "table_builders.h"

namespace waybook::test {
namespace {

const std::string kMoscow = "\xCC\xEE\xF1\xEA\xE2\xE0";  // "Москва" in Windows-1251
const std::string kRoads = "\xC4\xEE\xF0\xEE\xE3\xE8";   // "Дороги"

// An empty optional leaves its field unset, while an empty string is set as a value.
struct Mark {
  int id;
  std::string name;
  std::optional<std::string> descr;
  int scale1;
  std::optional<std::string> points;
  bool visible;
  std::optional<std::string> picname;
  int categoryid;
};

// The numbers are positions in MarksFieldDefs, so a change of the field order there must be
// followed here. Fields 4 and 6 to 11 do not come from the Mark: field 4 is scale1 negated, the
// others are constants.
void addMark(Datapacket& p, const Mark& m, std::uint8_t status = 0) {
  RecordBuilder b(p.fields.size());
  b.SetInt(0, m.id);
  b.SetRaw(1, m.name);
  if (m.descr) b.SetRaw(2, *m.descr);
  b.SetInt(3, m.scale1);
  b.SetInt(4, -m.scale1);
  if (m.points) b.SetRaw(5, *m.points);
  b.SetFloat(6, 37.5);
  b.SetFloat(7, 55.75);
  b.SetFloat(8, -0.125);
  b.SetFloat(9, 1e-300);
  b.SetInt(10, -16776961);
  // The largest value a signed 4-byte integer holds.
  b.SetInt(11, 2147483647);
  b.SetBool(12, m.visible);
  if (m.picname) b.SetRaw(13, *m.picname);
  b.SetInt(14, m.categoryid);
  p.rows.push_back({b.Build(), status});
}

// Appends whole 20-byte lines until the size is reached, then cuts to it exactly; 100000 bytes are
// 5000 lines. The text mixes Windows-1251 letters, XML's special characters and line breaks.
std::string longText(std::size_t size) {
  std::string s;
  while (s.size() < size) s += "line \xEF\xF3\xF2\xFC & <more>\r\n";
  s.resize(size);
  return s;
}

// The name has 255 bytes, the most a 1-byte length prefix can state. The description holds
// characters XML must escape, a line break and a backslash.
const Mark kFirst{1,
                  std::string(255, 'x'),
                  "a<b & 'c'\r\nd\\e",
                  5,
                  PointBytes({{37.5, 55.75}, {38, 56}}),
                  true,
                  std::string("icon.png"),
                  1};
const Mark kSecond{2, kMoscow, std::nullopt, 3, std::nullopt, false, std::nullopt, 2};

}  // namespace

// A point takes 24 bytes: longitude and latitude as 10-byte extended numbers, then 4 fixed bytes.
// The 200 points of SampleMarks thus make a BLOB of 4800 bytes.
std::string PointBytes(const std::vector<std::pair<double, double>>& points) {
  std::string out;
  for (const auto& [lon, lat] : points) {
    AppendExtended(out, lon);
    AppendExtended(out, lat);
    out.append("\x01\x02\x03\x04", 4);
  }
  return out;
}

Datapacket SampleCategories() {
  Datapacket p;
  p.fields = CategoriesFieldDefs();
  p.autoIncValue = 4;
  p.params = {{"DEFAULT_ORDER", "2 1"}, {"LCID", "1049"}};
  RecordBuilder b(p.fields.size());
  const struct {
    int id;
    std::string name;
    bool visible;
    std::optional<int> after, before;
  } rows[] = {{1, kRoads, true, 0, 19},
              {2, "", false, -5, 32767},
              {3, std::string(256, 'n'), true, std::nullopt, -32768}};
  for (const auto& r : rows) {
    // One builder serves all rows. Row 3 has no "after" value, and the reset keeps row 2's -5 out
    // of it.
    b.Reset();
    b.SetInt(0, r.id);
    b.SetRaw(1, r.name);
    b.SetBool(2, r.visible);
    if (r.after) b.SetInt(3, *r.after);
    if (r.before) b.SetInt(4, *r.before);
    p.rows.push_back({b.Build(), 0});
  }
  return p;
}

Datapacket SampleMarks() {
  Datapacket p;
  p.fields = MarksFieldDefs();
  p.autoIncValue = 8;
  std::vector<std::pair<double, double>> many;
  // Halves and quarters are exact in binary, so the coordinates lose nothing on conversion.
  for (int i = 0; i < 200; ++i) many.push_back({i * 0.5, -i * 0.25});
  addMark(p, kFirst);
  addMark(p, {2, kMoscow, std::nullopt, 3, PointBytes(many), false, std::nullopt, 2});
  // An empty BLOB is held as null, so "lonlatarr" is null here.
  addMark(p, {7, "", longText(100000), -1, std::nullopt, true, std::string(20, 'p'), 1});
  return p;
}

// An edit adds a row and keeps the older one, so one record can span several rows: 4 is the edit
// of 3, which is the edit of 1. Log entries name rows from 1, and 0 means no previous row.
Datapacket SampleMarksWithChanges() {
  Datapacket p;
  p.fields = MarksFieldDefs();
  p.autoIncValue = 4;
  Mark edited = kFirst;
  edited.name = "first edit";
  Mark again = edited;
  again.name = "second edit";
  again.descr = "new description";
  Mark inserted{3, "never given a picture", "x", 0, PointBytes({{1, 2}}), true, std::nullopt, 1};
  addMark(p, kFirst, kRowNew | kRowOriginal);                 // 1
  addMark(p, kSecond, kRowNew | kRowDeleted);                 // 2
  addMark(p, edited, kRowNew | kRowModified | kRowOriginal);  // 3: edit of 1
  addMark(p, again, kRowNew | kRowModified);                  // 4: edit of 3
  addMark(p, inserted, kRowNew);                              // 5
  // The entries stand in the order of the changes, not of the rows: row 2 appears first as
  // inserted and later as deleted.
  p.changeLog = {{1, 0, kChangeInsert}, {2, 0, kChangeInsert}, {3, 1, kChangeModify},
                 {2, 0, kChangeDelete}, {4, 3, kChangeModify}, {5, 0, kChangeInsert}};
  return p;
}

BinPacket SampleMarksWithChangesBinary() {
  BinPacket bin = ToBinPacket(SampleMarksWithChanges());
  constexpr std::size_t kDescr = 2, kPoints = 5, kPicname = 13;
  // Indexes count from 0, so rows[2] is row 3. Only cells whose value equals the previous row's
  // may be marked; row 4 keeps its description because that edit changed it.
  bin.rows[2].cells[kDescr] = NotChanged();
  bin.rows[2].cells[kPoints] = NotChanged();
  bin.rows[3].cells[kPoints] = NotChanged();  // two steps back, to row 1
  // Row 5 is an insert with no earlier row to look back to; its counterpart in
  // SampleMarksWithChanges has a null here.
  bin.rows[4].cells[kPicname] = NotChanged();
  return bin;
}

BinPacket EveryTypeBinary() {
  std::string bcd{4, 2, 0x12, 0x34};
  bcd.resize(18, '\0');
  // Two UTF-16 units, low byte first. The column's prefix counts bytes, so it is 4, not 2.
  const std::string utf16("\x1F\x04\x40\x04", 4);
  // Some values are given as bits: r10 has the mantissa 0xC000000000000000 and exponent 0x3FFF,
  // which is 1.5, and the r4 word 0x3E800000 is 0.25. The dateTime counts milliseconds: whole days
  // of 86400000 plus 3903000, which is 1:05:03.
  const struct {
    const char* name;
    std::uint32_t type;
    BinCell value;
  } columns[] = {
      {"i1", 0x00010001, Raw("\xFF")},
      {"i2", kTypeInt2, I16(-2)},
      {"i4", kTypeInt4, I32(-4)},
      {"i8", 0x00010008, Raw(LittleEndian(~0ull, 8))},
      {"ui2", 0x00020002, Raw(LittleEndian(65535, 2))},
      {"ui4", 0x00020004, Raw(LittleEndian(4000000000u, 4))},
      {"boolean", kTypeBool2, Bool16(true)},
      {"r8", kTypeFloat8, F64(-55.75)},
      {"r10", 0x0004000A, Raw(LittleEndian(0xC000000000000000ull, 8) + LittleEndian(0x3FFF, 2))},
      {"r4", 0x001B0004, Raw(LittleEndian(0x3E800000, 4))},
      {"fixed", 0x00050004, Raw(bcd)},
      {"date", kTypeDate, I32(728993)},
      {"time", kTypeTime, I32(3723004)},
      {"dateTime", kTypeTimestamp, F64(728326.0 * 86400000 + 3903000)},
      {"string", kTypeString1, Str("short", 1)},
      {"long string", kTypeString2, Str(std::string(300, 's'), 2)},
      {"string.uni", 0x004A0002, Raw(LittleEndian(utf16.size(), 2) + utf16)},
      {"bytes", 0x000B0004, Raw("\x01\x02\x03\x04")},
      {"varbytes", 0x004B0002, Raw(LittleEndian(2, 2) + "\x05\x06")},
      {"memo", kTypeBlob, Blob("a\r\nb")},
      {"blob", kTypeBlob, Blob(std::string("\0\1\2", 3))},
  };
  BinPacket bin;
  BinRow values{0, {}}, nulls{0, {}};
  for (const auto& c : columns) {
    BinField f{c.name, c.type, 0, {}};
    // The memo and blob columns share one type word; only this property tells them apart.
    if (std::string_view(c.name) == "memo") f.properties = {StringProperty("SUBTYPE", "Text")};
    bin.fields.push_back(f);
    // Both rows gain a cell with each field, which keeps their lengths equal to the field count as
    // Bytes demands.
    values.cells.push_back(c.value);
    nulls.cells.push_back(Null());
  }
  bin.properties = {UInt16ArrayProperty("DEFAULT_ORDER", {1}), Int32Property("LCID", 1049),
                    Int32Property("AUTOINCVALUE", 2)};
  bin.rows = {values, nulls};
  return bin;
}

}  // namespace waybook::test
