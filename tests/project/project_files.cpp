/*
 * Builds the XML text of small category and mark tables in memory and puts it on disk as project
 * files. Rows pass through a RecordBuilder into a Datapacket, the packet becomes text, and the
 * text is written byte for byte, reflowed first for the sample project. The remaining helpers read
 * files back, list folders, draw images and switch the current directory for a scope. A failed
 * read or write throws, so a test stops there instead of going on with a bad fixture.
 */
#include "project_files.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "database/datapacket/datapacket.h"
#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/record.h"
#include "database/project/marks_tables.h"
#include "table_builders.h"

namespace waybook::project_test {
namespace {

std::string packetText(Datapacket packet) {
  std::string out;
  AppendXmlDatapacket(out, packet, XmlWriteMode::Merged);
  return out;
}

}  // namespace

// The old directory is stored before the change; if the change throws, no object exists and there
// is nothing to restore.
CurrentDir::CurrentDir(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() {
  // The overload with an error code keeps the destructor from throwing, for instance when the old
  // folder is gone; the failure is ignored.
  std::error_code error;
  std::filesystem::current_path(previous_, error);
}

std::string PointRecord(double lon, double lat) {
  std::string out;
  test::AppendExtended(out, lon);
  test::AppendExtended(out, lat);
  // Two values of 10 bytes and 4 more make 24 bytes a record, so records can be joined end to end.
  return out + std::string("\x11\x22\x33\x44", 4);
}

std::string CategoriesXml(const std::vector<CatRow>& rows, std::int64_t autoInc) {
  Datapacket packet;
  packet.fields = CategoriesFieldDefs();
  // The counter is stored as given and not checked against the rows, so the caller picks one above
  // the highest id.
  packet.autoIncValue = autoInc;
  RecordBuilder b(packet.fields.size());
  for (const auto& row : rows) {
    b.Reset();
    // Fields are set by position, so these numbers must follow the order of CategoriesFieldDefs().
    b.SetInt(0, row.id);
    b.SetRaw(1, row.name);
    b.SetBool(2, row.visible);
    b.SetInt(3, 10);
    b.SetInt(4, 20);
    packet.rows.push_back({b.Build(), 0});
  }
  return packetText(std::move(packet));
}

std::string MarksXml(const std::vector<MarkRow>& rows, std::int64_t autoInc) {
  Datapacket packet;
  packet.fields = MarksFieldDefs();
  packet.autoIncValue = autoInc;
  RecordBuilder b(packet.fields.size());
  for (const auto& row : rows) {
    // The builder is shared by all rows; the reset keeps an optional value of one row from staying
    // in the next.
    b.Reset();
    // An absent optional is not set at all, which differs from setting an empty string.
    if (row.id) b.SetInt(0, *row.id);
    b.SetRaw(1, row.name);
    if (row.descr) b.SetRaw(2, *row.descr);
    b.SetInt(3, row.scale1);
    b.SetInt(4, 7);
    b.SetRaw(5, row.points.empty() ? PointRecord(37.5, 55.75) : row.points);
    // Fields 6 to 9 hold the default point even when the row brings its own point bytes.
    b.SetFloat(6, 37.5);
    b.SetFloat(7, 55.75);
    b.SetFloat(8, 37.5);
    b.SetFloat(9, 55.75);
    b.SetInt(10, 255);
    b.SetInt(11, -16777216);
    b.SetBool(12, true);
    if (row.picname) b.SetRaw(13, *row.picname);
    // The category need not exist, which lets a test write marks that belong to none.
    b.SetInt(14, row.categoryid);
    packet.rows.push_back({b.Build(), 0});
  }
  return packetText(std::move(packet));
}

std::string Reflowed(const std::string& xml) {
  std::string out;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    out += xml[i];
    // Breaks go only between a '>' and a '<' that touch, so "<A><B/></A>" gets one after <A> and
    // one after <B/>, and other text stays as it is.
    if (xml[i] == '>' && i + 1 < xml.size() && xml[i + 1] == '<') out += "\r\n  ";
  }
  return out + "\r\n";
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Flushing first brings out errors of buffered writes; a file that could not be opened is caught
  // here too, since its stream stays failed.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

void WriteProject(const std::filesystem::path& dir, const std::string& catsXml,
                  const std::string& marksXml) {
  WriteBytes(dir / kCategoriesFile, catsXml);
  WriteBytes(dir / kMarksFile, marksXml);
}

void WriteSampleProject(const std::filesystem::path& dir) {
  // Ids are out of order on purpose of no table rule, and each counter is one above the highest
  // id: 4 after 3, and 13 after 12.
  WriteProject(dir, Reflowed(CategoriesXml({{3, "Roads"}, {1, "Churches"}}, 4)),
               Reflowed(MarksXml({{5, "Bridge", 3, 200, "Old\r\nstone"},
                                  {9, "Chapel", 1, 100, std::nullopt, "church.png"},
                                  {12, "Ford", 3, 100}},
                                 13)));
}

void WritePng(const std::filesystem::path& file, int width, int height, unsigned argb) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(argb);
  if (!image.save(QString::fromStdString(file.string()), "PNG")) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

std::vector<std::string> FolderEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator promises no order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace waybook::project_test
