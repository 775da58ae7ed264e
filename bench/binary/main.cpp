// waybook-bench-binary: opening a generated project stored in the binary
// datapacket form against opening the same project in the XML form.
//
//   waybook-bench-binary [--marks 1000000] [--runs 3] [--dir D] [--keep]
//
// Both forms are written from the same generated packets (not timed) and
// checked first: once opened, both give the same saved text. Then, best of
// --runs runs each, alternating the forms:
//   open    MarksProject::OpenProject on the folder (icons, both files read,
//           packets read, tables opened and ordered)
// and the marks table's open in its three steps, which add up to about the
// marks part of `open`:
//   file    the marks file's bytes read whole (FileWindow::ReadAll)
//   read    those bytes read as a packet (ReadDatapacket)
//   table   the packet taken by the configured marks table (DataTable::Open:
//           fields checked, index built), the same work for both forms
// Every figure is given as wall time and as this process's CPU time (user +
// system), which other jobs on a busy machine disturb far less.
// Target: open(binary) <= 0.5 x open(XML), wall time.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench_options.h"
#include "binary_packet_writer.h"
#include "database/datapacket/datapacket_io.h"
#include "database/datapacket/file_io.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "project_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using waybook::bench::BestTime;
using waybook::bench::TimeOf;

template <typename Action>
double secondsOf(Action action) {
  return TimeOf(action).wall;
}

// Both tables' saved text once the project in `dir` is opened.
std::string savedText(const fs::path& dir) {
  waybook::MarksProject project;
  project.OpenProject(dir.string());
  return project.CDCats().XmlText(waybook::XmlWriteMode::Merged) +
         project.CDMarks().XmlText(waybook::XmlWriteMode::Merged);
}

int run(const waybook::bench::BenchOptions& o) {
  fs::path dir = o.dir;
  if (dir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "waybook-bench-binary-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    dir = pattern;
  }
  const fs::path xmlDir = dir / "xml", binDir = dir / "binary";

  waybook::generator::GeneratorOptions gen;
  gen.marks = o.marks;
  const double generateSeconds = secondsOf([&] {
    const auto project = waybook::generator::GenerateProject(gen);
    waybook::generator::WriteProjectTables(xmlDir, project);
    fs::create_directories(binDir);
    waybook::WriteFileAtomically(binDir / waybook::kCategoriesFile,
                                 waybook::bench::WriteBinaryDatapacket(project.categories));
    waybook::WriteFileAtomically(binDir / waybook::kMarksFile,
                                 waybook::bench::WriteBinaryDatapacket(project.marks));
  });
  const auto xmlBytes = fs::file_size(xmlDir / waybook::kMarksFile);
  const auto binBytes = fs::file_size(binDir / waybook::kMarksFile);
  std::printf("%ld marks, generated and written in %.2f s\n", o.marks, generateSeconds);
  std::printf("marks.sml: XML %ju bytes, binary %ju bytes\n", xmlBytes, binBytes);

  const bool same = savedText(xmlDir) == savedText(binDir);
  std::printf("both forms open to the same saved text: %s\n", same ? "yes" : "NO");
  if (!same) return 1;

  struct Figures {
    BestTime open, file, read, table;
  } xml, bin;
  for (long r = 0; r < o.runs; ++r) {
    for (const bool binary : {false, true}) {
      Figures& f = binary ? bin : xml;
      const fs::path& from = binary ? binDir : xmlDir;
      {
        waybook::MarksProject project;
        f.open.Keep(TimeOf([&] { project.OpenProject(from.string()); }));
      }
      waybook::DataTable cats("CDCats"), marks("CDMarks");
      waybook::ConfigureCategoriesTable(cats);
      waybook::ConfigureMarksTable(marks, cats);
      cats.LoadFromFile(from / waybook::kCategoriesFile);
      std::optional<waybook::FileWindow> bytes;
      waybook::Datapacket packet;
      f.file.Keep(TimeOf([&] { bytes.emplace(from / waybook::kMarksFile).ReadAll(); }));
      f.read.Keep(TimeOf([&] { packet = waybook::ReadDatapacket(*bytes); }));
      f.table.Keep(TimeOf([&] { marks.Open(std::move(packet)); }));
    }
  }
  std::printf("%-6s %21s   %21s\n", "", "wall (XML, binary, ratio)", "CPU (XML, binary, ratio)");
  const auto line = [](const char* what, const BestTime& x, const BestTime& b) {
    std::printf("%-6s %6.3f s %6.3f s %5.3f   %6.3f s %6.3f s %5.3f\n", what, x.wall, b.wall,
                b.wall / x.wall, x.cpu, b.cpu, b.cpu / x.cpu);
  };
  line("open", xml.open, bin.open);
  line("file", xml.file, bin.file);
  line("read", xml.read, bin.read);
  line("table", xml.table, bin.table);
  const bool met = bin.open.wall <= 0.5 * xml.open.wall;
  std::printf("target open(binary) <= 0.5 x open(XML), wall: %s\n", met ? "met" : "MISSED");

  if (!o.keep && o.dir.empty()) fs::remove_all(dir);
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-binary"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-bench-binary: %s\n", e.what());
    return 2;
  }
}
