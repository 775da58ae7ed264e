#include "import_fixture.h"

#include <charconv>

#include "database/datapacket/cp1251.h"
#include "database/project/mark_geometry.h"
#include "database/project/mark_info.h"

namespace waybook::test {
namespace {

void appendNumber(std::string& out, double value) {
  char buffer[32];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void appendText(std::string& out, std::string_view cp1251) {
  for (char c : Cp1251ToUtf8(cp1251)) {
    if (c == '\r') continue;
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
}

}  // namespace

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

bool HasWarning(const std::vector<std::string>& warnings, const std::vector<std::string>& pieces) {
  for (const std::string& warning : warnings) {
    bool all = true;
    for (const std::string& piece : pieces) all = all && warning.find(piece) != std::string::npos;
    if (all) return true;
  }
  return false;
}

ImportProject::ImportProject(const std::filesystem::path& folder) : folder_(folder) {
  WriteProject(folder_, {{1, "Import", true}}, {});
  std::filesystem::create_directories(IconFolder());
  project_ = std::make_unique<OpenProject>(folder_, folder_);
}

TImportSummary ImportProject::Import(const std::vector<std::filesystem::path>& files,
                                     const ImportProgress& progress) {
  return ImportFiles(Marks(), 1, files, IconFolder(), progress);
}

std::string DescribeTable(DataTable& marks) {
  std::vector<TImportedMark> read;
  for (marks.First(); !marks.Eof(); marks.Next()) {
    const TMarkInfo info = ReadCurrentMark(marks);
    TImportedMark mark{info.Name, info.Descr, info.PicName, {}};
    for (const TMarkPoint& p : info.Points) mark.Points.push_back({p.Lon, p.Lat});
    read.push_back(std::move(mark));
  }
  return Describe(read);
}

}  // namespace waybook::test
