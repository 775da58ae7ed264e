// waybook-bench-project: SaveProject and ReindexMarks on a generated project,
// against the plain work they cannot avoid.
//
//   waybook-bench-project [--marks 1000000] [--runs 3] [--dir D] [--keep]
//
// References, measured the same way in the same process:
//   write   both tables' saved text built and written as one replacing
//           write each (WriteXml into an AtomicFileWrite); for the save with
//           edits, with the same edits pending
//   copy    both table files copied to a second name (std::filesystem::copy_file)
//   marks   the marks table alone written as in `write`
// Targets: save <= 1.2 x (write + copy); reindex <= 2.5 x marks.
// Every figure is the best of --runs runs.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench_options.h"
#include "database/datapacket/file_io.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/table/data_table.h"
#include "project_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using waybook::DataTable;
using waybook::MarksProject;

using waybook::bench::BestTime;
using waybook::bench::RunTime;

// Every operation starts with no dirty pages waiting to be written, so that
// none pays for the writes of the one before.
template <typename Action>
RunTime timeOf(Action action) {
  sync();
  return waybook::bench::TimeOf(action);
}

template <typename Action>
double secondsOf(Action action) {
  return timeOf(action).wall;
}

// The table's own way of writing a file: the text in pieces, straight to disk.
void writeTable(const DataTable& table, const fs::path& file) {
  waybook::AtomicFileWrite write(file);
  table.WriteXml(waybook::XmlWriteMode::Merged,
                 [&](std::string_view piece) { write.Append(piece); });
  write.Commit();
}

// One pending change in each table, as a save usually finds them.
void editBoth(MarksProject& project) {
  for (DataTable* table : {&project.CDCats(), &project.CDMarks()}) {
    table->First();
    table->Edit();
    const std::size_t name = table->Field("name");
    table->SetAsString(name, table->AsString(name) + "+");
    table->Post();
  }
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

int run(const waybook::bench::BenchOptions& options) {
  const waybook::bench::ScratchFolder scratch(options, "waybook-bench-project");
  const fs::path& dir = scratch.Path();
  waybook::generator::GeneratorOptions generatorOptions;
  generatorOptions.marks = options.marks;
  const double generateSeconds = secondsOf([&] {
    waybook::generator::WriteProjectTables(dir,
                                           waybook::generator::GenerateProject(generatorOptions));
  });
  const auto catsFile = dir / waybook::kCategoriesFile;
  const auto marksFile = dir / waybook::kMarksFile;
  std::fprintf(stderr, "%ld marks: %.1f MB in %s, generated in %.1f s\n", options.marks,
               double(fs::file_size(marksFile)) / 1e6, dir.c_str(), generateSeconds);

  MarksProject project;
  const double openSeconds = secondsOf([&] { project.OpenProject(dir.string()); });

  BestTime write, copy, marksWrite, save, editedWrite, editedSave, reindex, dataAsText, fromText;
  for (int i = 0; i < options.runs; ++i) {
    // Each run starts from the project as opened; the first text built after
    // an open is slower (memory the open left behind), so one is built untimed.
    if (i > 0) project.OpenProject(dir.string());
    project.CDMarks().XmlText(waybook::XmlWriteMode::Merged);
    marksWrite.Keep(timeOf([&] { writeTable(project.CDMarks(), marksFile); }));
    write.Keep(timeOf([&] {
      writeTable(project.CDCats(), catsFile);
      writeTable(project.CDMarks(), marksFile);
    }));
    copy.Keep(timeOf([&] {
      fs::copy_file(catsFile, dir / "copy-cats", fs::copy_options::overwrite_existing);
      fs::copy_file(marksFile, dir / "copy-marks", fs::copy_options::overwrite_existing);
    }));
    save.Keep(timeOf([&] { project.SaveProject(); }));
    editBoth(project);
    editedWrite.Keep(timeOf([&] {
      writeTable(project.CDCats(), catsFile);
      writeTable(project.CDMarks(), marksFile);
    }));
    editedSave.Keep(timeOf([&] { project.SaveProject(); }));
    reindex.Keep(timeOf([&] { project.ReindexMarks(); }));
    std::string text;
    dataAsText.Keep(timeOf([&] { text = project.CDMarks().DataAsText(); }));
    fromText.Keep(timeOf([&] { project.CDMarks().SetDataFromText(text); }));
  }

  const double reference = write.wall + copy.wall;
  const double cpuReference = write.cpu + copy.cpu;
  std::printf("marks %ld, marks.sml %.1f MB, open %.3f s, peak %.0f MB\n", options.marks,
              double(fs::file_size(marksFile)) / 1e6, openSeconds, peakMegabytes());
  std::printf("%-34s %9s %7s %9s %7s\n", "best of runs", "wall s", "ratio", "cpu s", "ratio");
  const auto line = [](const char* name, const BestTime& b, double wallRef, double cpuRef) {
    std::printf("%-34s %9.3f %7.2f %9.3f %7.2f\n", name, b.wall, b.wall / wallRef, b.cpu,
                b.cpu / cpuRef);
  };
  line("write both (reference part)", write, reference, cpuReference);
  line("copy both (reference part)", copy, reference, cpuReference);
  line("SaveProject unchanged", save, reference, cpuReference);
  const double editedReference = editedWrite.wall + copy.wall;
  const double editedCpuReference = editedWrite.cpu + copy.cpu;
  line("write both, one edit per table", editedWrite, editedReference, editedCpuReference);
  line("SaveProject one edit per table", editedSave, editedReference, editedCpuReference);
  line("write marks alone (reference)", marksWrite, marksWrite.wall, marksWrite.cpu);
  line("ReindexMarks", reindex, marksWrite.wall, marksWrite.cpu);
  line("  DataAsText alone", dataAsText, marksWrite.wall, marksWrite.cpu);
  line("  SetDataFromText alone", fromText, marksWrite.wall, marksWrite.cpu);
  std::printf(
      "targets: SaveProject <= 1.2 x (write both + copy both); "
      "ReindexMarks <= 2.5 x write marks alone\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-project"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-bench-project: %s\n", e.what());
    return 1;
  }
}
