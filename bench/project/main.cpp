// waybook-bench-project: OpenProject, SaveProject and ReindexMarks on a
// generated project, against the plain work they cannot avoid.
//
//   waybook-bench-project [--marks 1000000] [--runs 3] [--dir D] [--keep]
//
// References, measured the same way in the same process:
//   write   both tables' saved text built and written as one replacing
//           write each (WriteXml into an AtomicFileWrite, which flushes the
//           file to disk): what a durable save costs at least; for the save
//           with edits, with the same edits pending
//   copy    both table files copied to a second name (std::filesystem::copy_file),
//           for comparison: what backups by copying would add
//   marks   the marks table alone written as in `write`
//   bytes   both table files read whole and every row start found (memchr)
// The open runs in a process of its own (this program started again with
// --open DIR), so that its peak memory is its own.
// Targets: save <= 1.3 x write; reindex <= 2.5 x marks; open <= 1.0 s at
// 1,000,000 marks with a peak no larger than the marks file.
// Every figure is the best of --runs runs.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench_options.h"
#include "database/datapacket/file_io.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/table/data_table.h"
#include "process_run.h"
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

// Reads both tables whole and finds every row's start: what an open cannot
// do faster. Returns the rows found.
std::size_t passOverBytes(const fs::path& dir) {
  std::size_t rows = 0;
  for (const char* file : {waybook::kCategoriesFile, waybook::kMarksFile}) {
    const std::string bytes = waybook::ReadFileBytes(dir / file);
    for (const char* p = bytes.data();
         (p = static_cast<const char*>(
              std::memchr(p, '<', std::size_t(bytes.data() + bytes.size() - p)))) != nullptr;
         ++p) {
      rows +=
          std::string_view(p, std::size_t(bytes.data() + bytes.size() - p)).starts_with("<ROW ");
    }
  }
  return rows;
}

// The peak of this process's own memory, in kilobytes. The ru_maxrss a
// parent gets of its child would not do: a child keeps the peak of the
// process it was started from across exec, and this one's parent has held
// a whole generated project.
long ownPeakKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  long kilobytes = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes;
}

// The child's side of the open: opens the project, prints its seconds and
// its peak memory.
int openOnly(const char* dir) {
  MarksProject project;
  const double seconds = secondsOf([&] { project.OpenProject(dir); });
  std::printf("%.6f %ld\n", seconds, ownPeakKilobytes());
  return 0;
}

struct OpenTimes {
  double wall = 1e300;
  long peakKilobytes = 0;
};

OpenTimes openInChild(const char* self, const fs::path& dir, int runs) {
  OpenTimes best;
  for (int i = 0; i < runs; ++i) {
    sync();
    const waybook::bench::ProcessResult child =
        waybook::bench::RunProcess({self, "--open", dir.string()});
    if (child.exitCode != 0) throw std::runtime_error("the open in a process of its own failed");
    std::size_t secondsEnd = 0;
    best.wall = std::min(best.wall, std::stod(child.output, &secondsEnd));
    best.peakKilobytes = std::max(best.peakKilobytes, std::stol(child.output.substr(secondsEnd)));
  }
  return best;
}

int run(const waybook::bench::BenchOptions& options, const char* self) {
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
  // The references write beside the tables: a save that found its tables
  // rewritten would merge with them first.
  const auto writtenCats = dir / "written-cats";
  const auto writtenMarks = dir / "written-marks";
  std::fprintf(stderr, "%ld marks: %.1f MB in %s, generated in %.1f s\n", options.marks,
               double(fs::file_size(marksFile)) / 1e6, dir.c_str(), generateSeconds);

  BestTime bytes;
  for (int i = 0; i < options.runs; ++i) bytes.Keep(timeOf([&] { passOverBytes(dir); }));
  const OpenTimes open = openInChild(self, dir, options.runs);
  MarksProject project;
  const double openSeconds = secondsOf([&] { project.OpenProject(dir.string()); });

  BestTime write, copy, marksWrite, save, editedWrite, editedSave, reindex, dataAsText, fromText;
  for (int i = 0; i < options.runs; ++i) {
    // Each run starts from the project as opened; the first text built after
    // an open is slower (memory the open left behind), so one is built untimed.
    if (i > 0) project.OpenProject(dir.string());
    project.CDMarks().XmlText(waybook::XmlWriteMode::Merged);
    marksWrite.Keep(timeOf([&] { writeTable(project.CDMarks(), writtenMarks); }));
    write.Keep(timeOf([&] {
      writeTable(project.CDCats(), writtenCats);
      writeTable(project.CDMarks(), writtenMarks);
    }));
    copy.Keep(timeOf([&] {
      fs::copy_file(catsFile, dir / "copy-cats", fs::copy_options::overwrite_existing);
      fs::copy_file(marksFile, dir / "copy-marks", fs::copy_options::overwrite_existing);
    }));
    save.Keep(timeOf([&] { project.SaveProject(); }));
    editBoth(project);
    editedWrite.Keep(timeOf([&] {
      writeTable(project.CDCats(), writtenCats);
      writeTable(project.CDMarks(), writtenMarks);
    }));
    editedSave.Keep(timeOf([&] { project.SaveProject(); }));
    reindex.Keep(timeOf([&] { project.ReindexMarks(); }));
    std::string text;
    dataAsText.Keep(timeOf([&] { text = project.CDMarks().DataAsText(); }));
    fromText.Keep(timeOf([&] { project.CDMarks().SetDataFromText(text); }));
  }

  const double reference = write.wall;
  const double cpuReference = write.cpu;
  const double marksMegabytes = double(fs::file_size(marksFile)) / 1e6;
  std::printf("marks %ld, marks.sml %.1f MB, open here %.3f s, this process's peak %.0f MB\n",
              options.marks, marksMegabytes, openSeconds, peakMegabytes());
  std::printf(
      "OpenProject alone %.3f s (%.2f x the pass over the bytes, %.3f s), "
      "peak %.0f MB (%.2f x marks.sml)\n",
      open.wall, open.wall / bytes.wall, bytes.wall, double(open.peakKilobytes) * 1024 / 1e6,
      double(open.peakKilobytes) * 1024 / 1e6 / marksMegabytes);
  std::printf("%-34s %9s %7s %9s %7s\n", "best of runs", "wall s", "ratio", "cpu s", "ratio");
  const auto line = [](const char* name, const BestTime& b, double wallRef, double cpuRef) {
    std::printf("%-34s %9.3f %7.2f %9.3f %7.2f\n", name, b.wall, b.wall / wallRef, b.cpu,
                b.cpu / cpuRef);
  };
  line("write both (reference)", write, reference, cpuReference);
  line("copy both (for comparison)", copy, reference, cpuReference);
  line("SaveProject unchanged", save, reference, cpuReference);
  const double editedReference = editedWrite.wall;
  const double editedCpuReference = editedWrite.cpu;
  line("write both, one edit per table", editedWrite, editedReference, editedCpuReference);
  line("SaveProject one edit per table", editedSave, editedReference, editedCpuReference);
  line("write marks alone (reference)", marksWrite, marksWrite.wall, marksWrite.cpu);
  line("ReindexMarks", reindex, marksWrite.wall, marksWrite.cpu);
  line("  DataAsText alone", dataAsText, marksWrite.wall, marksWrite.cpu);
  line("  SetDataFromText alone", fromText, marksWrite.wall, marksWrite.cpu);
  std::printf(
      "targets: SaveProject <= 1.3 x write both; ReindexMarks <= 2.5 x write marks alone; "
      "OpenProject <= 1.0 s at 1,000,000 marks, peak <= 1.0 x marks.sml\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string_view(argv[1]) == "--open") return openOnly(argv[2]);
    return run(waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-project"), argv[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-bench-project: %s\n", e.what());
    return 1;
  }
}
