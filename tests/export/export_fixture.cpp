/*
 * Builds small marks projects on disk and opens them again as tables with an exporter, so that
 * tests run over real project files. Fixture rows are packed into records, gathered in a
 * datapacket and written as XML, which OpenProject then loads through the table code. Strings in
 * the fixtures are already the bytes to be stored, so text outside ASCII has to go through Cp
 * first. Golden comparison uses the same byte-exact file helpers.
 */
#include "export_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/datapacket.h"
#include "database/datapacket/datapacket_xml.h"
#include "database/project/marks_tables.h"
#include "table_builders.h"

namespace waybook::test {
namespace {

// AppendXmlDatapacket adds to the string it is given, so the declaration has to be in place first.
void WritePacket(const std::filesystem::path& file, const Datapacket& packet) {
  std::string text(kXmlDeclaration);
  AppendXmlDatapacket(text, packet, XmlWriteMode::Merged);
  WriteFile(file, text);
}

// Without a value the field is left unset in the record, which differs from an empty string:
// picname "" is set, std::nullopt is not.
void SetOptionalText(RecordBuilder& b, std::size_t field, const std::optional<std::string>& v) {
  if (v) b.SetRaw(field, *v);
}

void SetOptionalBool(RecordBuilder& b, std::size_t field, std::optional<bool> v) {
  if (v) b.SetBool(field, *v);
}

}  // namespace

// Binary mode keeps line ends and control bytes as they are, which the golden comparison depends
// on. An empty file gives an empty string, while one that cannot be opened throws.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  // Missing parent folders are made here, so callers can write into a project folder that does not
  // exist yet.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // This also catches a file that could not be opened, since writing to a failed stream leaves it
  // failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no particular order; sorting lets tests compare with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

std::string Points(const std::vector<std::pair<double, double>>& lonLat) {
  std::string out;
  for (const auto& [lon, lat] : lonLat) {
    AppendExtended(out, lon);
    AppendExtended(out, lat);
    // Two ten-byte numbers and these four zero bytes make up the 24-byte record. The length is
    // passed because the zeros would otherwise end the text at once.
    out.append("\0\0\0\0", 4);
  }
  return out;
}

std::vector<FixtureMark> UnrealPointMarks() {
  // 80-bit values as stored: 2^12289, an exponent no double has, and
  // infinity of either sign.
  const auto record = [](std::string lon, std::string lat) {
    // Joins ready-made number bytes in the layout that Points() writes, for values that cannot be
    // passed to it as a double.
    return lon + lat + std::string(4, '\0');
  };
  const auto extended = [](double value) {
    std::string bytes;
    AppendExtended(bytes, value);
    return bytes;
  };
  // The explicit length keeps the leading zero bytes. The last two bytes hold sign and exponent,
  // low byte first: 0x7000 is 28672, and less the bias of 16383 that is 12289, while a double ends
  // at 1023.
  const std::string huge("\0\0\0\0\0\0\0\x80\x00\x70", 10);
  const std::string inf("\0\0\0\0\0\0\0\x80\xFF\x7F", 10);
  const std::string minusInf("\0\0\0\0\0\0\0\x80\xFF\xFF", 10);
  return {
      {.id = 1, .categoryid = 1, .name = "good point", .points = Points({{10.5, 20.25}})},
      {.id = 2, .categoryid = 1, .name = "infinite", .points = record(inf, extended(20))},
      {.id = 3, .categoryid = 1, .name = "beyond a double", .points = record(huge, extended(45))},
      {.id = 4, .categoryid = 1, .name = "east of 180", .points = Points({{180.000001, 0}})},
      {.id = 5, .categoryid = 1, .name = "south of -90", .points = Points({{0, -90.5}})},
      {.id = 6,
       .categoryid = 1,
       .name = "path with one bad vertex",
       .points = Points({{1, 1}, {2, 2}}) + record(extended(3), minusInf)},
      {.id = 7,
       .categoryid = 1,
       .name = "good path",
       .points = Points({{-180, -90}, {180, 90}, {3.5, 1}})},
  };
}

std::vector<FixtureMark> GoodMarks() {
  std::vector<FixtureMark> marks = UnrealPointMarks();
  // The choice rests on the name alone, so a mark with bad points must not have a name that starts
  // with "good". Marks 1 and 7 remain, in their order.
  std::erase_if(marks, [](const FixtureMark& m) { return !m.name.starts_with("good"); });
  return marks;
}

void WriteProject(const std::filesystem::path& folder, const std::vector<FixtureCategory>& cats,
                  const std::vector<FixtureMark>& marks) {
  Datapacket catPacket;
  catPacket.fields = CategoriesFieldDefs();
  catPacket.autoIncValue = 100;
  // One builder serves all rows. It is reset before each, because the optional setters skip a
  // missing value and do not clear the field. The field numbers below follow the order of the
  // field definitions.
  RecordBuilder c(catPacket.fields.size());
  for (const FixtureCategory& cat : cats) {
    c.Reset();
    c.SetInt(0, cat.id);
    c.SetRaw(1, cat.name);
    SetOptionalBool(c, 2, cat.visible);
    c.SetInt(3, 0);
    c.SetInt(4, 19);
    catPacket.rows.push_back({c.Build(), 0});
  }
  WritePacket(folder / kCategoriesFile, catPacket);

  Datapacket markPacket;
  markPacket.fields = MarksFieldDefs();
  markPacket.autoIncValue = 100;
  RecordBuilder m(markPacket.fields.size());
  for (const FixtureMark& mark : marks) {
    m.Reset();
    m.SetInt(0, mark.id);
    m.SetRaw(1, mark.name);
    SetOptionalText(m, 2, mark.descr);
    m.SetInt(3, mark.scale1);
    m.SetInt(4, 0);
    // The point bytes go in as they are, so damaged and empty lists reach the file unchanged.
    m.SetRaw(5, mark.points);
    for (std::size_t f = 6; f <= 9; ++f) m.SetFloat(f, 0);
    m.SetInt(10, mark.color1);
    m.SetInt(11, mark.color2);
    SetOptionalBool(m, 12, mark.visible);
    SetOptionalText(m, 13, mark.picname);
    m.SetInt(14, mark.categoryid);
    markPacket.rows.push_back({m.Build(), 0});
  }
  WritePacket(folder / kMarksFile, markPacket);
}

std::vector<FixtureCategory> StandardCategories() {
  return {
      {1, "Alpha", true}, {2, "Beta", false},        {3, Cp("Города"), true},
      {4, "Empty", true}, {5, "Null", std::nullopt},
  };
}

// Each mark brings its own difficulty: markup characters, commas and line breaks, "]]>", control
// bytes, icon names differing only in case, a closed ring, two equal points or no points. Mark 4
// has the colour -16776961, which is 0xFF0000FF as a signed number. Marks 11 and 12 belong to
// categories 2 and 5, whose visible field is false and unset. Changing a value here changes what
// the golden files must hold.
std::vector<FixtureMark> StandardMarks() {
  // Used as the longitude of the second of three points in mark 7, so a good point stands on
  // either side of it.
  const double nan = std::nan("");
  return {
      // Alpha, in the order categoryid;scale1;name.
      {.id = 1,
       .categoryid = 1,
       .scale1 = 0,
       .name = "Tom & Jerry",
       .points = Points({{30.5, 50.25}}),
       .descr = "<b>HTML</b> stays",
       .picname = "airport.png",
       .color1 = 255},
      {.id = 2,
       .categoryid = 1,
       .scale1 = 0,
       .name = "Camp, north",
       .points = Points({{180, -0.5}}),
       .descr = "line one\nline two, too",
       .picname = "Airport.PNG",
       .visible = false},
      {.id = 3,
       .categoryid = 1,
       .scale1 = 1,
       .name = " Camp ",
       .points = Points({{30.5, 50.25}, {31, 50.75}}),
       .descr = "a]]>b",
       .picname = "",
       .color1 = 255,
       .color2 = 0},
      {.id = 4,
       .categoryid = 1,
       .scale1 = 1,
       .name = "Square",
       .points = Points({{10, 20}, {11, 20}, {11, 21}, {10, 20}}),
       .descr = std::nullopt,
       .picname = "park.png",
       .color1 = -16776961,
       .color2 = 0x00FF00},
      {.id = 5,
       .categoryid = 1,
       .scale1 = 2,
       .name = "Twin",
       .points = Points({{-73.985428, 40.748817}, {-73.985428, 40.748817}}),
       .descr = "two equal points",
       .picname = "PARK.png",
       .color1 = 0x7F00FF00,
       .color2 = 0x7FFF0000},
      {.id = 6,
       .categoryid = 1,
       .scale1 = 2,
       .name = "Nothing",
       .points = "",
       .descr = "no points",
       .picname = "nothing.png"},
      {.id = 7,
       .categoryid = 1,
       .scale1 = 3,
       .name = "Cut",
       .points = Points({{-0.000001, 0}, {nan, 0}, {5, 5}}),
       .descr = "cut after one point",
       .picname = "airport.png",
       .visible = std::nullopt},
      {.id = 8,
       .categoryid = 1,
       .scale1 = 3,
       .name = std::string("Ctl\x01na\x1Fme"),
       .points = Points({{1.25, 2.5}}),
       .descr = std::string("tab\there\x02\r\ncrlf\rcr"),
       .picname = std::string("ic\x01on.png")},
      // The Cyrillic category.
      {.id = 9,
       .categoryid = 3,
       .scale1 = 0,
       .name = Cp("Москва"),
       .points = Points({{37.617635, 55.755814}}),
       .descr = Cp("Столица, «центр»"),
       .picname = Cp("Музей.png")},
      {.id = 10,
       .categoryid = 3,
       .scale1 = 0,
       .name = Cp("Путь"),
       .points = Points({{37.5, 55.75}, {37.6, 55.8}, {37.7, 55.7}}),
       .descr = std::nullopt,
       .picname = "../secret.png",
       .color1 = 0x123456},
      // Hidden categories.
      {.id = 11,
       .categoryid = 2,
       .scale1 = 0,
       .name = "Hidden",
       .points = Points({{1, 1}}),
       .picname = "hidden.png"},
      {.id = 12,
       .categoryid = 5,
       .scale1 = 0,
       .name = "Null category",
       .points = Points({{2, 2}}),
       .picname = "null.png"},
  };
}

OpenProject::OpenProject(const std::filesystem::path& projectDir,
                         const std::filesystem::path& exeDir)
    : exporter(ExportContext{cats, marks, projectDir, exeDir, {}, {}, {}}) {
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.LoadFromFile(projectDir / kCategoriesFile);
  marks.LoadFromFile(projectDir / kMarksFile);
}

void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::filesystem::path path = std::filesystem::path(EXPORT_GOLDEN_DIR) / name;
  const char* update = std::getenv("WAYBOOK_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites the file. Nothing is compared in that case, so such a run
  // says nothing about the output.
  if (update && std::string_view(update) == "1") {
    WriteFile(path, actual);
    return;
  }
  // A missing file ends this helper with a clear message before ReadFile could throw; the calling
  // test itself goes on.
  ASSERT_TRUE(std::filesystem::exists(path)) << "missing golden file " << path;
  EXPECT_EQ(ReadFile(path), actual) << "output differs from " << path;
}

}  // namespace waybook::test
