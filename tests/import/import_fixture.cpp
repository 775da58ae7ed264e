#include "import_fixture.h"

#include <stdio.h>
#include <sys/wait.h>

#include <charconv>

#include "database/cp1251.h"
#include "database/mark_geometry.h"
#include "database/mark_info.h"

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

std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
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

ToolResult RunTool(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& arg : argv) command += Quoted(arg) + " ";
  command += "2>&1";
  ToolResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool Installed(const std::string& tool) {
  return RunTool({"sh", "-c", "command -v " + Quoted(tool)}).exitCode == 0;
}

}  // namespace waybook::test
