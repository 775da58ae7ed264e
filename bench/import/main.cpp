// waybook-bench-import: importing a large GPX and a large KML file into an
// empty category, against gpsbabel reading the same file.
//
//   waybook-bench-import [--marks 200000] [--runs 3] [--dir D] [--keep]
//
// The files: a GPX of --marks waypoints (name, description, symbol), and the
// KML export of a generated project of --marks marks (points, lines and
// polygons, Russian texts) with every category visible. Each import runs
// into a freshly opened project of one empty category and is timed twice:
// reading the file alone, and the whole import (reading and adding the
// records to the table). References, as separate processes:
//   gpsbabel -i gpx -f F -o gpx -F /dev/null
//   gpsbabel -i kml -f F -o gpx -F /dev/null
// Target: the whole import <= 0.5 x gpsbabel. Every figure is the best of
// --runs runs.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench_options.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "export/marks_exporter.h"
#include "import/import_file.h"
#include "import/marks_import.h"
#include "process_run.h"
#include "project_generator.h"
#include "waypoints_gpx.h"

namespace {

namespace fs = std::filesystem;
using namespace waybook;
using bench::BestTime;

void writeKml(const fs::path& dir, const fs::path& file, long count) {
  generator::GeneratorOptions options;
  options.marks = count;
  generator::WriteProjectTables(dir, generator::GenerateProject(options));
  DataTable cats("CDCats"), marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.LoadFromFile(dir / kCategoriesFile);
  marks.LoadFromFile(dir / kMarksFile);
  for (cats.First(); !cats.Eof(); cats.Next()) {
    cats.Edit();
    cats.SetBoolean(cats.Field("visible"), true);
    cats.Post();
  }
  MarksExporter exporter(ExportContext{cats, marks, dir, dir, {}, {}, {}});
  exporter.ExportKml(TExportScope::esVisible, file.string());
  std::printf("%s: %d placemarks, %.1f MB\n", file.filename().c_str(), exporter.ExportCount(),
              double(fs::file_size(file)) / 1e6);
}

struct Figures {
  BestTime read, import;
  double gpsbabel = 1e300;
  std::size_t marks = 0;
};

Figures measure(const fs::path& file, const fs::path& emptyProject, const char* gpsbabelFormat,
                long runs) {
  Figures f;
  const IconFolderNames icons(emptyProject / "MarksIcons");
  for (long run = 0; run < runs; ++run) {
    f.read.Keep(bench::TimeOf([&] { f.marks = ReadImportFile(file, icons).Marks.size(); }));
    DataTable cats("CDCats"), marks("CDMarks");
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.LoadFromFile(emptyProject / kCategoriesFile);
    marks.LoadFromFile(emptyProject / kMarksFile);
    cats.First();
    const std::int64_t category = cats.AsInteger(cats.Field("id"));
    f.import.Keep(bench::TimeOf([&] {
      if (ImportFiles(marks, category, {file}, emptyProject / "MarksIcons").Imported != f.marks) {
        throw std::runtime_error("the import lost marks");
      }
    }));
    const bench::ProcessResult babel = bench::RunProcess(
        {"gpsbabel", "-i", gpsbabelFormat, "-f", file.string(), "-o", "gpx", "-F", "/dev/null"});
    if (babel.exitCode != 0) throw std::runtime_error("gpsbabel failed");
    f.gpsbabel = std::min(f.gpsbabel, babel.seconds);
  }
  return f;
}

void report(const char* what, const Figures& f) {
  std::printf(
      "%s: %zu marks; read %.3f s (cpu %.3f s), import %.3f s (cpu %.3f s); gpsbabel %.3f s; "
      "import / gpsbabel = %.2f (target <= 0.5)\n",
      what, f.marks, f.read.wall, f.read.cpu, f.import.wall, f.import.cpu, f.gpsbabel,
      f.import.wall / f.gpsbabel);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    bench::BenchOptions options = bench::ParseBenchOptions(argc, argv, "waybook-bench-import");
    bool marksGiven = false;
    for (int i = 1; i < argc; ++i) marksGiven = marksGiven || std::string(argv[i]) == "--marks";
    if (!marksGiven) options.marks = 200000;
    const bench::ScratchFolder scratch(options, "waybook-bench-import");
    const fs::path& dir = scratch.Path();

    generator::GeneratorOptions empty;
    empty.marks = 0;
    empty.categories = 1;
    generator::WriteProjectTables(dir / "empty", generator::GenerateProject(empty));
    bench::WriteWaypointsGpx(dir / "waypoints.gpx", options.marks);
    std::printf("waypoints.gpx: %ld waypoints, %.1f MB\n", options.marks,
                double(fs::file_size(dir / "waypoints.gpx")) / 1e6);
    writeKml(dir / "source", dir / "placemarks.kml", options.marks);

    report("GPX", measure(dir / "waypoints.gpx", dir / "empty", "gpx", options.runs));
    report("KML", measure(dir / "placemarks.kml", dir / "empty", "kml", options.runs));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-bench-import: %s\n", e.what());
    return 1;
  }
  return 0;
}
