/*
 * Checks the generator from single point records up to whole projects on disk. The point tests
 * compare encoded bytes and decode them again; the project tests open generated packets in a pair
 * of linked tables, where moving the category cursor selects the marks that are presented. Others
 * compare serialized XML for escaping, repeatability and agreement with the stored sample. Fixed
 * seeds make each generated project repeatable, so checks for rare cases do not vary between runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/file_io.h"
#include "database/project/mark_geometry.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "database/table/name_collation.h"
#include "mark_icons.h"
#include "point_records.h"
#include "project_generator.h"

namespace waybook::generator {
namespace {

namespace fs = std::filesystem;

// The options tools/make-sample.sh runs the generator with.
GeneratorOptions sampleOptions() {
  // SampleIsCurrent compares the stored files with a project made from these values, so changing
  // one here without making the sample again fails that test.
  GeneratorOptions options;
  options.marks = 30;
  options.seed = 7;
  options.maxLinePoints = 12;
  return options;
}

// A folder for one test, named after the running test so that tests do not share files. It must be
// created inside a test body, because the constructor asks for the current test's name.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("generator_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left under the same name, so old files
    // cannot satisfy a check.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Serializes a packet directly, without a DataTable, which gives the tests a reference text to
// hold against table output and files.
std::string xmlOf(const Datapacket& packet) {
  std::string text;
  AppendXmlDatapacket(text, packet, XmlWriteMode::Merged);
  return text;
}

// The layout is little-endian: eight mantissa bytes with an explicit leading bit, then two bytes
// of sign and exponent, biased by 16383. 55.75 is 1.7421875 * 2^5, so the exponent is 16388 =
// 0x4004 and the top mantissa byte is 0xDF. The smallest denormal, 2^-1074, becomes a normal
// number here with exponent 15309 = 0x3BCD.
TEST(PointRecords, ExtendedBytesOfKnownValues) {
  struct Case {
    double value;
    std::array<unsigned char, 10> bytes;
  };
  const Case cases[] = {
      {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
      {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {55.75, {0, 0, 0, 0, 0, 0, 0, 0xDF, 0x04, 0x40}},
      {std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
      {std::numeric_limits<double>::denorm_min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeExtended80(c.value), c.bytes) << c.value;
  }
}

// Takes doubles through the 80-bit form and back, expecting exact equality. The list includes
// zeros of both signs, a denormal, the limits and infinity, and each value is also tried negated
// as the latitude.
TEST(PointRecords, DecodeToTheSameValues) {
  const double values[] = {0.0,
                           -0.0,
                           37.617635,
                           -179.999999,
                           1e-310,
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::infinity()};
  for (double lon : values) {
    std::string bytes;
    AppendPointRecord(bytes, lon, -lon, 0xA1B2C3D4u);
    ASSERT_EQ(bytes.size(), kPointRecordSize);
    // Two 10-byte numbers come first, so the 32-bit value starts at byte 20, lowest byte first.
    EXPECT_EQ(bytes.substr(20), "\xD4\xC3\xB2\xA1");
    const TArrayExtended points = DecodeMarkPoints(bytes);
    ASSERT_EQ(points.size(), 1u) << lon;
    EXPECT_EQ(points[0].Lon, lon);
    EXPECT_EQ(points[0].Lat, -lon);
    // 0.0 == -0.0 is true, so the comparison above would miss a lost sign.
    EXPECT_EQ(std::signbit(points[0].Lon), std::signbit(lon));
  }
  std::string nan;
  // A NaN longitude makes the record decode to no point at all, even though its latitude is valid.
  AppendPointRecord(nan, std::numeric_limits<double>::quiet_NaN(), 1.0);
  EXPECT_TRUE(DecodeMarkPoints(nan).empty());
}

// A generated project opens as the two tables, holds every case it
// promises, and is written back byte for byte as generated.
TEST(ProjectGenerator, OpensAndHoldsEveryCase) {
  GeneratorOptions options;
  options.marks = 400;
  options.seed = 3;
  const GeneratedProject project = GenerateProject(options);

  DataTable cats("CDCats");
  DataTable marks("CDMarks");
  ConfigureCategoriesTable(cats);
  // The marks table is tied to the category table here, which is why cats is configured and opened
  // first.
  ConfigureMarksTable(marks, cats);
  cats.Open(project.categories);
  marks.Open(project.marks);
  // Opening a packet and writing it out again must not change a byte compared with writing the
  // packet directly.
  EXPECT_EQ(cats.XmlText(XmlWriteMode::Merged), xmlOf(project.categories));
  EXPECT_EQ(marks.XmlText(XmlWriteMode::Merged), xmlOf(project.marks));
  ASSERT_EQ(project.categories.rows.size(), 5u);
  ASSERT_EQ(project.marks.rows.size(), 400u);

  const std::size_t visible = cats.Field("visible");
  const std::size_t id = cats.Field("id");
  int invisible = 0;
  std::map<std::int64_t, int> presented;
  for (cats.First(); !cats.Eof(); cats.Next()) {
    if (!cats.AsBoolean(visible)) ++invisible;
    // RecordCount covers just the marks of the category the cursor is on, so reading it at each
    // step gives the count per category.
    presented[cats.AsInteger(id)] = marks.RecordCount();
  }
  EXPECT_EQ(invisible, 1);
  EXPECT_EQ(presented[5], 0) << "the last category stays empty";
  int total = 0;
  for (const auto& [cat, count] : presented) total += count;
  // The counts per category must add up to all 400 rows; a mark pointing at a missing category
  // would leave the sum short.
  EXPECT_EQ(total, 400) << "every mark belongs to a category";

  std::map<TMarkShape, int> shapes;
  const std::vector<std::string> iconList = IconFileNames();
  const std::set<std::string> iconSet(iconList.begin(), iconList.end());
  const std::size_t lonlatarr = marks.Field("lonlatarr"), lonL = marks.Field("lonL"),
                    lonR = marks.Field("LonR"), name = marks.Field("name"),
                    picname = marks.Field("picname");
  int nullPicnames = 0, nanEnds = 0;
  // Reads the packet's rows directly, not through the marks table, so the category cursor does not
  // limit which marks are checked.
  for (const auto& row : project.marks.rows) {
    const Record& r = row.record;
    // A null field is read as empty bytes, so such a mark goes through the same decoding and is
    // counted by shape like the others.
    const std::string_view bytes = r.IsNull(lonlatarr) ? std::string_view() : r.Raw(lonlatarr);
    const TArrayExtended points = DecodeMarkPoints(bytes);
    ++shapes[MarkShape(points)];
    // Each stored record takes 24 bytes, so a mismatch means that some records gave no point. For
    // example, 72 bytes that decode to 2 points differ from 48, and the mark counts as one with a
    // NaN end.
    if (bytes.size() != 24 * points.size()) ++nanEnds;
    if (MarkShape(points) == TMarkShape::msPolyline) {
      EXPECT_GE(points.size(), 10u);
      EXPECT_LE(points.size(), 500u);
    }
    if (!points.empty()) {
      // The bounds start at the opposite extremes, so the first point sets both. With longitudes
      // 37.5 and 37.2, west ends as 37.2 and east as 37.5. The stored bounds must equal these
      // exactly, with no tolerance.
      double west = 180, east = -180;
      for (const auto& p : points) west = std::min(west, p.Lon), east = std::max(east, p.Lon);
      EXPECT_EQ(r.Float(lonL), west);
      EXPECT_EQ(r.Float(lonR), east);
    }
    EXPECT_LE(r.Raw(name).size(), 255u);
    if (r.IsNull(picname)) {
      ++nullPicnames;
    } else {
      EXPECT_TRUE(iconSet.count(std::string(r.Raw(picname)))) << r.Raw(picname);
    }
  }
  for (TMarkShape s :
       {TMarkShape::msPoint, TMarkShape::msPolyline, TMarkShape::msPolygon, TMarkShape::msNone}) {
    // Indexing the map adds a zero for a shape that never occurred, so a missing shape fails here
    // like any other count.
    EXPECT_GT(shapes[s], 0) << int(s);
  }
  EXPECT_GT(nanEnds, 0);
  EXPECT_GT(nullPicnames, 0);
}

// The index orders of both tables over generated names (many share their
// first 16 characters) and over names that differ only in case, length or
// late characters: categories by name then id, marks of a category by
// scale1, name, then storage order (which is id order here).
TEST(ProjectGenerator, TablesPresentInIndexOrder) {
  GeneratorOptions options;
  options.marks = 3000;
  options.seed = 5;
  options.categories = 4;
  GeneratedProject project = GenerateProject(options);
  Datapacket& catsPacket = project.categories;
  RecordBuilder b(catsPacket.fields.size());
  // Added ids continue after the four generated categories, so the 15 extra rows take 5 to 19 and
  // nextId ends at 20.
  std::int64_t nextId = 5;
  auto addCategory = [&](const char* utf8Name) {
    b.Reset();
    b.SetInt(0, nextId++);
    // A null pointer leaves the name field unset, while "" stores an empty name; the list has
    // both, as they sort differently.
    if (utf8Name) b.SetRaw(1, Utf8ToCp1251(utf8Name));
    b.SetBool(2, true);
    catsPacket.rows.push_back({b.Build(), 0});
  };
  for (const char* name :
       {"Родник у Каменки №10", "Родник у Каменки №1", "родник у каменки №1", "Родник у Каменки",
        "Родник у Каменки №1", "Ёлки", "ёлки", "Елки", "A", "a", "",
        static_cast<const char*>(nullptr), "Родник у Каменки и Ключей, старый",
        "Родник у Каменки и Ключей, новый", "Ёлки"}) {
    addCategory(name);
  }
  catsPacket.autoIncValue = nextId;

  DataTable cats("CDCats");
  DataTable marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.Open(catsPacket);
  marks.Open(project.marks);
  const std::size_t catId = cats.Field("id"), catName = cats.Field("name");
  const std::size_t markId = marks.Field("id"), markName = marks.Field("name"),
                    scale = marks.Field("scale1");

  struct Key {
    bool null;
    std::string name;
    std::int64_t scale, id;
  };
  // A strict order: null names first, then scale, name and id. Categories pass scale 0, so scale
  // never decides between them. Equal names, such as the two "Ёлки" rows, are settled by the
  // smaller id. Identical keys compare false both ways, so a row presented twice in succession
  // fails the check.
  auto before = [](const Key& x, const Key& y) {
    if (x.null != y.null) return x.null;
    if (x.scale != y.scale) return x.scale < y.scale;
    const int c = CompareNames(x.name, y.name);
    return c != 0 ? c < 0 : x.id < y.id;
  };
  std::optional<Key> previousCategory;
  int categories = 0, presentedMarks = 0;
  for (cats.First(); !cats.Eof(); cats.Next(), ++categories) {
    const Key category{cats.IsNull(catName), cats.AsString(catName), 0, cats.AsInteger(catId)};
    if (previousCategory) {
      EXPECT_TRUE(before(*previousCategory, category))
          << Cp1251ToUtf8(previousCategory->name) << " / " << Cp1251ToUtf8(category.name);
    }
    previousCategory = category;
    // Declared inside the category loop, so it starts empty for each category: the order of marks
    // holds within a category, not across two.
    std::optional<Key> previousMark;
    for (marks.First(); !marks.Eof(); marks.Next(), ++presentedMarks) {
      const Key mark{false, marks.AsString(markName), marks.AsInteger(scale),
                     marks.AsInteger(markId)};
      if (previousMark) {
        EXPECT_TRUE(before(*previousMark, mark))
            << Cp1251ToUtf8(previousMark->name) << " / " << Cp1251ToUtf8(mark.name);
      }
      previousMark = mark;
    }
  }
  // 4 generated and 15 added categories. Together with the mark total, this catches rows that the
  // walk skips or repeats, which the order check alone could miss.
  EXPECT_EQ(categories, 19);
  EXPECT_EQ(presentedMarks, 3000);
}

TEST(ProjectGenerator, TextsAreWindows1251AndNeedEscaping) {
  const std::string text = xmlOf(GenerateProject(sampleOptions()).marks);
  for (const char* escaped :
       {"&#013;&#010;", "&lt;", "&gt;", "&amp;", "&quot;", "&apos;", "&#092;", "&#009;"}) {
    EXPECT_NE(text.find(escaped), std::string::npos) << escaped;
  }
  // Cyrillic letters in Windows-1251 ("Р" is 0xD0), and no character lost
  // to "?" on the way from the UTF-8 word lists.
  EXPECT_NE(text.find('\xD0'), std::string::npos);
  // The search starts at the row data because the XML declaration ahead of it can contain question
  // marks of its own.
  EXPECT_EQ(text.find('?', text.find("<ROWDATA>")), std::string::npos);
}

// Generates twice from the same options within one process, so state carried over from one call to
// the next would show as a difference. The other seed proves that the seed is really used.
TEST(ProjectGenerator, SameSeedSameBytes) {
  GeneratorOptions a;
  a.marks = 50;
  a.seed = 11;
  GeneratorOptions b = a;
  b.seed = 12;
  EXPECT_EQ(xmlOf(GenerateProject(a).marks), xmlOf(GenerateProject(a).marks));
  EXPECT_NE(xmlOf(GenerateProject(a).marks), xmlOf(GenerateProject(b).marks));
}

TEST(ProjectGenerator, WritesTablesAndIcons) {
  TempDir dir;
  WriteProjectTables(dir.path(), GenerateProject(sampleOptions()));
  WriteIcons(dir.path() / "MarksIcons");
  DataTable cats("CDCats");
  DataTable marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.LoadFromFile(dir.path() / kCategoriesFile);
  marks.LoadFromFile(dir.path() / kMarksFile);
  // Loading the file and writing it out again must reproduce its bytes, so this covers reading as
  // well as writing.
  EXPECT_EQ(marks.XmlText(XmlWriteMode::Merged), ReadFileBytes(dir.path() / kMarksFile));
  for (const auto& name : IconFileNames()) {
    const std::string png = ReadFileBytes(dir.path() / "MarksIcons" / name);
    // Compares just the eight-byte PNG signature; the image contents are not examined.
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1A\n")) << name;
  }
}

// sample/ is what tools/make-sample.sh makes; a change to the generator
// shows here until the sample is made again.
TEST(ProjectGenerator, SampleIsCurrent) {
  const fs::path sample = fs::path(WAYBOOK_SAMPLE_DIR) / "marksdb";
  const GeneratedProject project = GenerateProject(sampleOptions());
  EXPECT_EQ(ReadFileBytes(sample / kCategoriesFile), xmlOf(project.categories));
  EXPECT_EQ(ReadFileBytes(sample / kMarksFile), xmlOf(project.marks));
  for (const auto& name : IconFileNames()) {
    EXPECT_TRUE(fs::exists(sample / "MarksIcons" / name)) << name;
    // The parent of marksdb is the sample folder itself, so the icons are expected in both places,
    // as --sibling-icons leaves them. Icons are checked for presence alone, so a changed drawing
    // does not fail here.
    EXPECT_TRUE(fs::exists(sample.parent_path() / "MarksIcons" / name)) << name;
  }
}

}  // namespace
}  // namespace waybook::generator
