#include "sample_packets.h"

#include <cmath>
#include <optional>

#include "database/marks_tables.h"

namespace waybook::test {
namespace {

void appendExtended(std::string& out, double value) {
  unsigned char bytes[10] = {};
  if (value != 0) {
    int exponent;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int biased = exponent - 1 + 16383;
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(significand >> (8 * i));
    bytes[8] = static_cast<unsigned char>(biased & 0xFF);
    bytes[9] = static_cast<unsigned char>((biased >> 8) & 0x7F);
  }
  if (std::signbit(value)) bytes[9] |= 0x80;
  out.append(reinterpret_cast<const char*>(bytes), 10);
}

const std::string kMoscow = "\xCC\xEE\xF1\xEA\xE2\xE0";  // "Москва" in Windows-1251
const std::string kRoads = "\xC4\xEE\xF0\xEE\xE3\xE8";   // "Дороги"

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
  b.SetInt(11, 2147483647);
  b.SetBool(12, m.visible);
  if (m.picname) b.SetRaw(13, *m.picname);
  b.SetInt(14, m.categoryid);
  p.rows.push_back({b.Build(), status});
}

std::string longText(std::size_t size) {
  std::string s;
  while (s.size() < size) s += "line \xEF\xF3\xF2\xFC & <more>\r\n";
  s.resize(size);
  return s;
}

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

std::string PointBytes(const std::vector<std::pair<double, double>>& points) {
  std::string out;
  for (const auto& [lon, lat] : points) {
    appendExtended(out, lon);
    appendExtended(out, lat);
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
  for (int i = 0; i < 200; ++i) many.push_back({i * 0.5, -i * 0.25});
  addMark(p, kFirst);
  addMark(p, {2, kMoscow, std::nullopt, 3, PointBytes(many), false, std::nullopt, 2});
  // An empty BLOB is held as null, so "lonlatarr" is null here.
  addMark(p, {7, "", longText(100000), -1, std::nullopt, true, std::string(20, 'p'), 1});
  return p;
}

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
  p.changeLog = {{1, 0, kChangeInsert}, {2, 0, kChangeInsert}, {3, 1, kChangeModify},
                 {2, 0, kChangeDelete}, {4, 3, kChangeModify}, {5, 0, kChangeInsert}};
  return p;
}

BinPacket SampleMarksWithChangesBinary() {
  BinPacket bin = ToBinPacket(SampleMarksWithChanges());
  constexpr std::size_t kDescr = 2, kPoints = 5, kPicname = 13;
  bin.rows[2].cells[kDescr] = NotChanged();
  bin.rows[2].cells[kPoints] = NotChanged();
  bin.rows[3].cells[kPoints] = NotChanged();  // two steps back, to row 1
  bin.rows[4].cells[kPicname] = NotChanged();
  return bin;
}

}  // namespace waybook::test
