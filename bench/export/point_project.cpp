/*
 * Turns a generated project into one whose marks are visible points, and writes it both as project
 * tables and as GPX. Records are changed by loading each into a RecordBuilder, setting fields and
 * storing the newly built record in its row. Both outputs are taken from the same project object,
 * so a name prefix has to be added after the project is made and before it is written.
 */
#include "point_project.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "database/datapacket/cp1251.h"
#include "database/project/mark_geometry.h"
#include "mark_icons.h"
#include "point_records.h"
#include "random_source.h"

namespace waybook::bench {
namespace {

// Field positions of the viewer's tables.
constexpr std::size_t kCatVisible = 2;
// These index the generated records directly, so they must follow any change in the field order of
// the tables.
constexpr std::size_t kMarkName = 1;
constexpr std::size_t kMarkDescr = 2;
constexpr std::size_t kMarkPoints = 5;
constexpr std::size_t kMarkVisible = 12;

void AppendXmlText(std::string& out, std::string_view cp1251) {
  // Converting before escaping works because every byte of a multibyte UTF-8 character is 0x80 or
  // higher and cannot match a markup character. Quotes are left alone, so the result suits element
  // text, not attributes.
  for (const char c : Cp1251ToUtf8(cp1251)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        // Drops control characters that XML 1.0 does not allow. Without the cast, a signed char
        // would make Cyrillic bytes negative and they would be dropped too.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
}

void AppendNumber(std::string& out, double value) {
  char buffer[64];
  // to_chars ignores the locale, so the decimal separator is always a point: 37.5 gives 37.500000.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  out.append(buffer, result.ptr);
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  // Binary mode keeps the CR LF pairs of the icon index as they are on every platform.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void AddNamePrefix(generator::GeneratedProject& project, std::string_view prefix) {
  RecordBuilder builder;
  std::string name;
  for (auto& row : project.marks.rows) {
    builder.Load(row.record);
    name.assign(prefix);
    name.append(row.record.Raw(kMarkName));
    builder.SetRaw(kMarkName, name);
    row.record = builder.Build();
  }
}

generator::GeneratedProject PointMarkProject(std::int64_t marks) {
  generator::GeneratorOptions options;
  options.marks = marks;
  generator::GeneratedProject project = generator::GenerateProject(options);
  // The fixed seed gives marks without coordinates the same positions on every run.
  generator::RandomSource random(7);
  RecordBuilder builder;
  for (PacketRow& row : project.categories.rows) {
    builder.Resize(row.record.FieldCount());
    builder.Load(row.record);
    builder.SetBool(kCatVisible, true);
    row.record = builder.Build();
  }
  for (PacketRow& row : project.marks.rows) {
    builder.Resize(row.record.FieldCount());
    builder.Load(row.record);
    const TArrayExtended points = DecodeMarkPoints(builder.Raw(kMarkPoints));
    // A line or polygon shrinks to its first point. Random numbers are drawn just for marks with
    // no points, longitude before latitude; changing that order would change the generated
    // positions.
    const double lon = points.empty() ? random.Uniform(-180, 180) : points.front().Lon;
    const double lat = points.empty() ? random.Uniform(-85, 85) : points.front().Lat;
    std::string record;
    generator::AppendPointRecord(record, lon, lat);
    builder.SetRaw(kMarkPoints, record);
    builder.SetBool(kMarkVisible, true);
    row.record = builder.Build();
  }
  return project;
}

std::string GpxOf(const generator::GeneratedProject& project) {
  std::string gpx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"export-bench-project\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  for (const PacketRow& row : project.marks.rows) {
    const TArrayExtended points = DecodeMarkPoints(row.record.Raw(kMarkPoints));
    // Reading the front of an empty array would be undefined, so a mark without points gets no
    // waypoint.
    if (points.empty()) continue;
    gpx += "<wpt lat=\"";
    AppendNumber(gpx, points.front().Lat);
    gpx += "\" lon=\"";
    AppendNumber(gpx, points.front().Lon);
    gpx += "\"><name>";
    AppendXmlText(gpx, row.record.Raw(kMarkName));
    gpx += "</name><desc>";
    AppendXmlText(gpx, row.record.Raw(kMarkDescr));
    gpx += "</desc></wpt>\n";
  }
  gpx += "</gpx>\n";
  return gpx;
}

void WriteBenchProject(const std::filesystem::path& root,
                       const generator::GeneratedProject& project) {
  const std::filesystem::path app = root / "app";
  generator::WriteProjectTables(app, project);
  generator::WriteIcons(app / "MarksIcons");
  std::string index =
      "[POLYGON]\r\nVisible=True\r\nType=1101b\r\n\r\n"
      "[POLYLINE]\r\nVisible=True\r\nType=10f16\r\n\r\n";
  int n = 0;
  for (const std::string& icon : generator::IconFileNames()) {
    char code[16];
    // Gives each icon its own code: three hex digits that rise by one every 32 icons, then two for
    // the place within the 32. Icon 0 gets 11500, icon 31 gets 1151f and icon 33 gets 11601.
    std::snprintf(code, sizeof code, "%03x%02x", 277 + n / 32, n % 32);
    index += "[" + icon + "]\r\ndescription=\r\nvisible=true\r\ntype=" + code + "\r\n\r\n";
    ++n;
  }
  WriteText(root / "MarksIcons" / "Icons.ini", index);
  WriteText(root / "points.gpx", GpxOf(project));
}

}  // namespace waybook::bench
