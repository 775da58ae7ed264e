/*
 * Draws a categories table and a marks table from one seeded random source, then writes them to
 * disk or opens them as live tables. The categories come first because each also yields a centre,
 * around which the points of its marks are placed. Texts, shapes and field values all advance the
 * same source, so adding, dropping or reordering a single draw changes everything generated after
 * it, even with the same seed. Rows are assembled in a reused record builder, and point lists are
 * written straight into its buffer.
 */
#include "project_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <system_error>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"
#include "database/project/marks_tables.h"
#include "mark_icons.h"
#include "mark_texts.h"
#include "point_records.h"
#include "random_source.h"

namespace waybook::generator {
namespace {

// Coordinates are kept to six decimals, as users enter them.
double quantize(double degrees) { return std::round(degrees * 1e6) / 1e6; }

struct LonLat {
  double lon = 0;
  double lat = 0;
};

// Starts inside out, with west at +infinity and east at -infinity, so the first Add sets all four
// sides. Without an Add the sides stay infinite and must not be stored.
struct Bounds {
  double west = std::numeric_limits<double>::infinity();
  double north = -std::numeric_limits<double>::infinity();
  double east = -std::numeric_limits<double>::infinity();
  double south = std::numeric_limits<double>::infinity();

  void Add(const LonLat& p) {
    west = std::min(west, p.lon);
    east = std::max(east, p.lon);
    north = std::max(north, p.lat);
    south = std::min(south, p.lat);
  }
};

// The match is exact and case-sensitive, which matters because the marks fields mix "lonL" with
// "LonR". An unknown name throws instead of giving an index out of range.
std::size_t fieldIndex(const std::vector<FieldDef>& fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return i;
  }
  throw Error("The generator has no field '" + std::string(name) + "'");
}

// Looks the field positions up once, so the loop over the marks does no string searches. The
// positions hold only for the field list passed in.
struct MarkFields {
  explicit MarkFields(const std::vector<FieldDef>& f)
      : id(fieldIndex(f, "id")),
        name(fieldIndex(f, "name")),
        descr(fieldIndex(f, "descr")),
        scale1(fieldIndex(f, "scale1")),
        scale2(fieldIndex(f, "scale2")),
        lonlatarr(fieldIndex(f, "lonlatarr")),
        lonL(fieldIndex(f, "lonL")),
        latT(fieldIndex(f, "latT")),
        lonR(fieldIndex(f, "LonR")),
        latB(fieldIndex(f, "LatB")),
        color1(fieldIndex(f, "color1")),
        color2(fieldIndex(f, "color2")),
        visible(fieldIndex(f, "visible")),
        picname(fieldIndex(f, "picname")),
        categoryid(fieldIndex(f, "categoryid")) {}
  std::size_t id, name, descr, scale1, scale2, lonlatarr, lonL, latT, lonR, latB, color1, color2,
      visible, picname, categoryid;
};

// Colours as the viewer stores them: KML order (alpha, blue, green, red),
// with or without the alpha byte; a set alpha makes the value negative.
constexpr std::array<std::uint32_t, 9> kLineColours = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u,
                                                       0xFF00A5FFu, 0xFF800080u, 0xFF000000u,
                                                       0x000000FFu, 0x0000A5FFu, 0x00000000u};
constexpr std::array<std::uint32_t, 6> kFillColours = {0x7F00FF00u, 0x4000FFFFu, 0x7FFF0000u,
                                                       0x60FFFFFFu, 0x0000FF00u, 0x00000000u};
constexpr std::array<std::int64_t, 7> kScales = {5, 8, 10, 12, 14, 15, 17};

// Keeps the bit pattern and changes only how it reads: 0xFF0000FF becomes -16776961, while
// 0x000000FF stays 255.
std::int64_t colourValue(std::uint32_t colour) {
  return static_cast<std::int32_t>(colour);  // the i4 field holds the bits
}

class MarkGeometry {
 public:
  // The floor of 10 matches the lower limit in lineLength; a smaller maximum would give Between an
  // upper limit below its lower one.
  MarkGeometry(RandomSource& random, int maxLinePoints)
      : random_(random), maxLinePoints_(std::max(10, maxLinePoints)) {}

  // Fills `bytes` with the point records of a mark of the shape around
  // `centre`; returns false for a mark without points.
  bool Build(MarkShapeKind shape, const LonLat& centre, bool nanEnd, std::string& bytes,
             Bounds& bounds) {
    bytes.clear();
    points_.clear();
    // Drawn before the shape is looked at, so a mark without points also uses up these two draws.
    const LonLat start{quantize(centre.lon + random_.Uniform(-1.5, 1.5)),
                       quantize(centre.lat + random_.Uniform(-1.0, 1.0))};
    switch (shape) {
      case MarkShapeKind::None:
        return false;
      case MarkShapeKind::Point:
        points_.push_back(start);
        break;
      case MarkShapeKind::Polyline:
        polyline(start);
        break;
      case MarkShapeKind::Polygon:
        polygon(start);
        break;
    }
    for (const LonLat& p : points_) {
      // Only these points widen the bounds. The records added after them for nanEnd stay out of
      // the box.
      AppendPointRecord(bytes, p.lon, p.lat);
      bounds.Add(p);
    }
    if (nanEnd) {
      // The list ends at a NaN record; whatever follows it is kept but not read.
      const double nan = std::numeric_limits<double>::quiet_NaN();
      AppendPointRecord(bytes, nan, nan);
      AppendPointRecord(bytes, start.lon + 1, start.lat + 1, 0xDEADBEEFu);
      // Two loose bytes make the length no multiple of the record size: a line of 10 points takes
      // 240 + 24 + 24 + 2 = 290 bytes.
      bytes += "\x01\x02";
    }
    return true;
  }

 private:
  // Picks an upper limit first, then a length from 10 up to it. With a maximum of 500, 80% of the
  // lines have at most 20 points, 17% at most 80 and 3% at most 500.
  int lineLength() {
    const double u = random_.Unit();
    const int longest = u < 0.80 ? 20 : u < 0.97 ? 80 : maxLinePoints_;
    return static_cast<int>(random_.Between(10, std::min(longest, maxLinePoints_)));
  }

  void polyline(const LonLat& start) {
    const int n = lineLength();
    LonLat p = start;
    points_.push_back(p);
    for (int i = 1; i < n; ++i) {
      // The longitude step averages +0.001 degrees, so long lines drift east instead of circling
      // around their start.
      p.lon = quantize(p.lon + random_.Uniform(-0.004, 0.006));
      p.lat = quantize(p.lat + random_.Uniform(-0.003, 0.003));
      points_.push_back(p);
    }
    // A polyline must not end where it began (that would make it a polygon).
    if (points_.back().lon == start.lon && points_.back().lat == start.lat) {
      // Moves the end by 1e-6, the smallest step that survives quantize. The exact comparison
      // above works because both points are already rounded the same way.
      points_.back().lon = quantize(start.lon + 1e-6);
    }
  }

  // Walks once round an ellipse by rising angle, pulling each corner in to 70-100% of the radius,
  // so the outline is uneven but does not cross itself. With 4 corners the angles are 0, 90, 180
  // and 270 degrees, and five points are stored.
  void polygon(const LonLat& centre) {
    const int corners = static_cast<int>(random_.Between(3, random_.Chance(0.9) ? 12 : 60));
    const double rx = random_.Uniform(0.002, 0.05);
    const double ry = random_.Uniform(0.002, 0.05);
    for (int i = 0; i < corners; ++i) {
      const double angle = 2 * std::numbers::pi * i / corners;
      const double scale = random_.Uniform(0.7, 1.0);
      points_.push_back({quantize(centre.lon + rx * scale * std::cos(angle)),
                         quantize(centre.lat + ry * scale * std::sin(angle))});
    }
    points_.push_back(points_.front());  // closed on the first point
  }

  RandomSource& random_;
  int maxLinePoints_;
  std::vector<LonLat> points_;
};

// The limits are cumulative: 70% points, 19% polylines, 10.8% polygons and 0.2% marks without
// points.
MarkShapeKind randomShape(RandomSource& random) {
  const double u = random.Unit();
  if (u < 0.70) return MarkShapeKind::Point;
  if (u < 0.89) return MarkShapeKind::Polyline;
  if (u < 0.998) return MarkShapeKind::Polygon;
  return MarkShapeKind::None;
}

constexpr std::array<MarkShapeKind, 5> kFirstShapes = {
    MarkShapeKind::Point, MarkShapeKind::Polyline, MarkShapeKind::Polygon, MarkShapeKind::None,
    MarkShapeKind::Polyline};
// A 0-based position in kFirstShapes. It must name a shape with points, because Build returns
// before the NaN record for None.
constexpr std::size_t kFirstNanEnd = 4;

// Appends one centre per row in the same order, so centres[i] belongs to the category with id i +
// 1. GenerateProject relies on this when it turns a drawn position into both a centre and a
// categoryid.
void fillCategories(Datapacket& cats, int count, RandomSource& random, const MarkTexts& texts,
                    std::vector<LonLat>& centres) {
  cats.fields = CategoriesFieldDefs();
  cats.autoIncValue = count + 1;
  RecordBuilder b(cats.fields.size());
  const std::size_t id = fieldIndex(cats.fields, "id");
  const std::size_t name = fieldIndex(cats.fields, "name");
  const std::size_t visible = fieldIndex(cats.fields, "visible");
  const std::size_t after = fieldIndex(cats.fields, "AfterScale");
  const std::size_t before = fieldIndex(cats.fields, "BeforeScale");
  for (int i = 0; i < count; ++i) {
    b.Reset();
    b.SetInt(id, i + 1);
    b.SetRaw(name, texts.CategoryName(i));
    b.SetBool(visible, i != 1);
    // The two ranges do not meet, so AfterScale stays below BeforeScale.
    b.SetInt(after, random.Between(0, 12));
    b.SetInt(before, random.Between(13, 20));
    cats.rows.push_back({b.Build(), 0});
    centres.push_back({quantize(random.Uniform(28, 60)), quantize(random.Uniform(43, 66))});
  }
}

}  // namespace

// A count of zero or less means "derive it": 100 marks give 5 categories and 12,345 give 12. The
// result is at least 1, which keeps the category draw in GenerateProject valid.
int CategoryCount(const GeneratorOptions& options) {
  if (options.categories > 0) return options.categories;
  return static_cast<int>(std::max<std::int64_t>(5, options.marks / 1000));
}

GeneratedProject GenerateProject(const GeneratorOptions& options) {
  RandomSource random(options.seed);
  const MarkTexts texts;
  GeneratedProject project;
  const int categoryCount = CategoryCount(options);
  std::vector<LonLat> centres;
  fillCategories(project.categories, categoryCount, random, texts, centres);

  Datapacket& marks = project.marks;
  marks.fields = MarksFieldDefs();
  marks.autoIncValue = options.marks + 1;
  // A negative count would turn into a huge size in the cast, so it is raised to 0 first; the loop
  // below then adds no rows.
  marks.rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, options.marks)));
  const MarkFields f(marks.fields);
  const std::vector<std::string> icons = IconFileNames();
  // The last category stays empty once there are three or more.
  const int markCategories = categoryCount >= 3 ? categoryCount - 1 : categoryCount;

  MarkGeometry geometry(random, options.maxLinePoints);
  RecordBuilder b(marks.fields.size());
  for (std::int64_t i = 0; i < options.marks; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const MarkShapeKind shape = n < kFirstShapes.size() ? kFirstShapes[n] : randomShape(random);
    const bool lined = shape == MarkShapeKind::Polyline || shape == MarkShapeKind::Polygon;
    // The chance is drawn only for later lines and polygons; the short-circuit order is therefore
    // part of the random sequence.
    const bool nanEnd = n == kFirstNanEnd || (n > kFirstNanEnd && lined && random.Chance(0.005));
    const auto category = random.Between(0, markCategories - 1);

    // Several fields below are skipped by chance, so nothing of the previous mark may remain in
    // the builder.
    b.Reset();
    b.SetInt(f.id, i + 1);
    b.SetRaw(f.name, texts.MarkName(random, shape));
    if (i == 0) {
      b.SetRaw(f.descr, texts.ShowcaseDescription());
    } else if (!random.Chance(0.15)) {
      b.SetRaw(f.descr, texts.Description(random));
    }
    const std::int64_t scale = random.Pick(std::span<const std::int64_t>(kScales));
    b.SetInt(f.scale1, scale);
    // Adds 0 to 3, so scale2 is never below scale1 and reaches 20 at most.
    b.SetInt(f.scale2, scale + random.Between(0, 3));
    Bounds bounds;
    if (geometry.Build(shape, centres[static_cast<std::size_t>(category)], nanEnd,
                       b.RawBuffer(f.lonlatarr), bounds)) {
      b.SetFloat(f.lonL, bounds.west);
      b.SetFloat(f.latT, bounds.north);
      b.SetFloat(f.lonR, bounds.east);
      b.SetFloat(f.latB, bounds.south);
    } else {
      // The buffer was already requested for Build, so the field is set to null explicitly. The
      // four bounds are left unset because they are still infinite.
      b.SetNull(f.lonlatarr);
    }
    if (!random.Chance(0.01)) {
      b.SetInt(f.color1, colourValue(random.Pick(std::span<const std::uint32_t>(kLineColours))));
    }
    if (!random.Chance(0.01)) {
      // Only polygons draw a fill colour; other shapes store 0 without using a draw.
      b.SetInt(f.color2, colourValue(shape == MarkShapeKind::Polygon
                                         ? random.Pick(std::span<const std::uint32_t>(kFillColours))
                                         : 0));
    }
    // 1% of the marks leave the field unset; of the rest 10% are hidden, which is 9.9% of all.
    if (!random.Chance(0.01)) b.SetBool(f.visible, !random.Chance(0.1));
    if (random.Chance(lined ? 0.1 : 0.85)) {
      b.SetRaw(f.picname, random.Pick(std::span<const std::string>(icons)));
    }
    b.SetInt(f.categoryid, category + 1);
    marks.rows.push_back({b.Build(), 0});
  }
  return project;
}

// An existing folder is no error. The two files are written one after the other, so they are not
// replaced as a single unit.
void WriteProjectTables(const std::filesystem::path& dir, const GeneratedProject& project) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Error(dir.string() + ": " + ec.message());
  for (const auto& [file, packet] :
       {std::pair{kCategoriesFile, &project.categories}, std::pair{kMarksFile, &project.marks}}) {
    std::string text;
    // A rough guess of 700 bytes per row to avoid repeated growth; longer text still fits, as the
    // string can grow.
    text.reserve(packet->rows.size() * 700 + 1024);
    AppendXmlDatapacket(text, *packet, XmlWriteMode::Merged);
    WriteFileAtomically(dir / file, text);
  }
}

// Both tables are configured before either is opened, and the categories open before the marks
// that are tied to them. The seed stays at its default, so equal counts give equal tables.
void OpenGeneratedTables(DataTable& cats, DataTable& marks, std::int64_t count) {
  GeneratorOptions options;
  options.marks = count;
  GeneratedProject project = GenerateProject(options);
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.Open(std::move(project.categories));
  marks.Open(std::move(project.marks));
}

}  // namespace waybook::generator
