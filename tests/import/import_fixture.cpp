/*
 * Turns marks into text that a test can compare whole, and makes the inputs the import tests need:
 * PNG bytes, zip archives and a project on disk. DescribeTable() reads stored marks back into
 * TImportedMark and hands them to Describe(), so marks from a reader and marks from a table have
 * the same form. ImportProject writes its tables and icon folder first, then opens the project,
 * and Import() runs on that open project. A PNG or archive that cannot be made throws
 * std::runtime_error.
 */
#include "import_fixture.h"

#include <sys/stat.h>
#include <zip.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <charconv>
#include <stdexcept>

#include "database/datapacket/cp1251.h"
#include "database/project/mark_geometry.h"
#include "database/project/mark_info.h"

namespace waybook::test {
namespace {

void appendNumber(std::string& out, double value) {
  // to_chars without a precision writes the shortest text that reads back as the same double,
  // whatever the locale, so 30.5 stays "30.5". That takes at most 24 characters for a double.
  char buffer[32];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void appendText(std::string& out, std::string_view cp1251) {
  for (char c : Cp1251ToUtf8(cp1251)) {
    // A mark has to stay on one line of the description. CR is dropped and LF becomes a backslash
    // and an n, so CR LF and a bare LF look alike in the result.
    if (c == '\r') continue;
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
}

}  // namespace

// Empty fields keep their separators: a mark named Camp with nothing else but a point gives "Camp
// |  |  | 30.5 50.25". A mark without points ends right after the last bar.
std::string Describe(const std::vector<TImportedMark>& marks) {
  std::string out;
  for (const TImportedMark& mark : marks) {
    appendText(out, mark.Name);
    out += " | ";
    appendText(out, mark.Descr);
    out += " | ";
    appendText(out, mark.PicName);
    out += " |";
    for (std::size_t i = 0; i < mark.Points.size(); ++i) {
      out += i == 0 ? " " : ", ";
      appendNumber(out, mark.Points[i].Lon);
      out += ' ';
      appendNumber(out, mark.Points[i].Lat);
    }
    out += '\n';
  }
  return out;
}

// The pieces may stand in any order but must all be in one warning. An empty list of pieces
// matches the first warning there is.
bool HasWarning(const std::vector<std::string>& warnings, const std::vector<std::string>& pieces) {
  for (const std::string& warning : warnings) {
    bool all = true;
    for (const std::string& piece : pieces) all = all && warning.find(piece) != std::string::npos;
    if (all) return true;
  }
  return false;
}

std::string PngBytes(int width, int height, unsigned argb) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(argb);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw std::runtime_error("cannot make a PNG");
  return bytes.toStdString();
}

std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries,
                const std::string& link) {
  TempDir dir;
  const std::string file = (dir.Path() / "a.zip").string();
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open");
  for (const auto& [name, bytes] : entries) {
    // The last argument 0 leaves the bytes with the caller, and libzip reads them only in
    // zip_close(), so entries must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index =
        source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A source belongs to the archive only once zip_file_add() has succeeded, so after a failure
      // it is freed here. zip_discard() then drops the archive without writing it.
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add");
    }
    // Unix keeps the file mode in the upper 16 bits of the external attributes. With S_IFLNK there
    // the entry is a symbolic link, and its bytes are the link's target.
    if (name == link &&
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         std::uint32_t(S_IFLNK | 0777) << 16) != 0) {
      zip_discard(archive);
      throw std::runtime_error("zip_file_set_external_attributes");
    }
  }
  // Nothing is written to disk before zip_close(), so the file can be read only after it.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  return ReadFile(file);
}

ImportProject::ImportProject(const std::filesystem::path& folder) : folder_(folder) {
  WriteProject(folder_, {{1, "Import", true}}, {});
  std::filesystem::create_directories(IconFolder());
  project_ = std::make_unique<OpenProject>(folder_, folder_);
}

TImportSummary ImportProject::Import(const std::vector<std::filesystem::path>& files,
                                     const ImportProgress& progress,
                                     const TImportOptions& options) {
  // The 1 is the number of the one entry that the constructor writes, "Import".
  return ImportFiles(Marks(), 1, files, IconFolder(), progress, options);
}

std::string DescribeTable(DataTable& marks) {
  std::vector<TImportedMark> read;
  // Walks the table's own cursor and leaves it at the end, so a caller that needs a current record
  // must position it again.
  for (marks.First(); !marks.Eof(); marks.Next()) {
    const TMarkInfo info = ReadCurrentMark(marks);
    TImportedMark mark{info.Name, info.Descr, info.PicName, {}};
    for (const TMarkPoint& p : info.Points) mark.Points.push_back({p.Lon, p.Lat});
    read.push_back(std::move(mark));
  }
  return Describe(read);
}

}  // namespace waybook::test
