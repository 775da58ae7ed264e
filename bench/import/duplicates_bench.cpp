// waybook-bench-import-duplicates: what leaving out the marks a category
// holds already costs on a large import.
//
//   waybook-bench-import-duplicates [--marks 1000000] [--waypoints 200000]
//                                   [--categories 5] [--runs 3] [--dir D] [--keep]
//
// A generated project of --marks marks in --categories categories (the last
// one empty, the others about equal, so that the target category is large),
// and a GPX file of --waypoints waypoints. Each run opens the tables anew,
// makes the category with the most marks current, as the window does, and
// times ImportFiles alone (reading the file and adding the records; nothing
// is saved):
//   plain   the file into the category
//   check   the same with SkipMarksAlreadyThere (none of them is there)
//   again   the file once more with SkipMarksAlreadyThere after a first
//           import of it: every waypoint is there and left out
// Target: check / plain <= 2. Every figure is the best of --runs runs.
#include <stdlib.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_options.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "import/marks_import.h"
#include "project_generator.h"
#include "waypoints_gpx.h"

namespace {

namespace fs = std::filesystem;
using namespace waybook;

struct Options {
  bench::BenchOptions common;
  long waypoints = 200000;
  long categories = 5;
};

// --waypoints and --categories, then the options every project benchmark takes.
Options parseOptions(int argc, char** argv) {
  Options o;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--waypoints" || arg == "--categories") && i + 1 < argc) {
      const std::string text = argv[++i];
      long& out = arg == "--waypoints" ? o.waypoints : o.categories;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
      if (ec != std::errc() || end != text.data() + text.size() || out <= 0) {
        throw std::runtime_error("bad value for " + arg);
      }
    } else {
      rest.push_back(argv[i]);
    }
  }
  bool marksGiven = false;
  for (char* arg : rest) marksGiven = marksGiven || std::string(arg) == "--marks";
  o.common = bench::ParseBenchOptions(int(rest.size()), rest.data(),
                                      "waybook-bench-import-duplicates [--waypoints N] "
                                      "[--categories N]");
  if (!marksGiven) o.common.marks = 1000000;
  return o;
}

// The project's tables, opened, with the category of the most marks current.
struct OpenTables {
  explicit OpenTables(const fs::path& dir) {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.LoadFromFile(dir / kCategoriesFile);
    marks.LoadFromFile(dir / kMarksFile);
    int most = -1, mostRecNo = 0;
    for (cats.First(); !cats.Eof(); cats.Next()) {
      if (marks.RecordCount() > most) {
        most = marks.RecordCount();
        mostRecNo = cats.RecNo();
      }
    }
    cats.SetRecNo(mostRecNo);
    category = cats.AsInteger(cats.Field("id"));
    held = std::size_t(most);
  }
  DataTable cats{"CDCats"}, marks{"CDMarks"};
  std::int64_t category = 0;
  std::size_t held = 0;
};

TImportSummary importInto(OpenTables& tables, const fs::path& file, const fs::path& icons,
                          bool skip) {
  return ImportFiles(tables.marks, tables.category, {file}, icons, {}, TImportOptions{skip});
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parseOptions(argc, argv);
    const bench::ScratchFolder scratch(options.common, "waybook-bench-dup");
    const fs::path& dir = scratch.Path();

    generator::GeneratorOptions project;
    project.marks = options.common.marks;
    project.categories = int(options.categories);
    generator::WriteProjectTables(dir / "project", generator::GenerateProject(project));
    const fs::path gpx = dir / "waypoints.gpx";
    bench::WriteWaypointsGpx(gpx, options.waypoints);
    const fs::path icons = dir / "project" / "MarksIcons";

    bench::BestTime plain, check, again;
    std::size_t held = 0;
    for (long run = 0; run < options.common.runs; ++run) {
      for (bench::BestTime* timing : {&plain, &check}) {
        OpenTables tables(dir / "project");
        held = tables.held;
        const bool skip = timing == &check;
        timing->Keep(bench::TimeOf([&] {
          const TImportSummary summary = importInto(tables, gpx, icons, skip);
          if (summary.Imported != std::size_t(options.waypoints) || summary.AlreadyThere != 0) {
            throw std::runtime_error("the import lost or skipped marks");
          }
        }));
      }
      OpenTables tables(dir / "project");
      importInto(tables, gpx, icons, false);
      again.Keep(bench::TimeOf([&] {
        const TImportSummary summary = importInto(tables, gpx, icons, true);
        if (summary.Imported != 0 || summary.AlreadyThere != std::size_t(options.waypoints)) {
          throw std::runtime_error("marks already there were imported again");
        }
      }));
    }
    std::printf("%ld marks, the category imported into holding %zu; %ld waypoints\n",
                options.common.marks, held, options.waypoints);
    std::printf("plain %.3f s (cpu %.3f s); check %.3f s (cpu %.3f s); again %.3f s (cpu %.3f s)\n",
                plain.wall, plain.cpu, check.wall, check.cpu, again.wall, again.cpu);
    std::printf("check / plain = %.2f (target <= 2); again / plain = %.2f\n",
                check.wall / plain.wall, again.wall / plain.wall);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-bench-import-duplicates: %s\n", e.what());
    return 1;
  }
  return 0;
}
