// waybook-bench-startup: what two builds of waybook cost at start, run in
// turns on the sample project, or with --marks on a generated project of
// that many point marks (as the export benchmark makes them), where the
// open of the tables weighs.
//
//   waybook-bench-startup OLD_EXE NEW_EXE [--runs 20] [--marks 200000]
//
// OLD_EXE is typically a build of an earlier commit, made apart from the
// working tree:
//   git archive <commit> | tar -x -C /tmp/old && cmake -S /tmp/old -B /tmp/old/build
//   -G Ninja && cmake --build /tmp/old/build --target waybook
//
// Measured for each, the median and the best of the runs:
//   window   process start to the first window painted (offscreen platform;
//            a preloaded probe reports the paint and ends the process)
//   batch    "waybook -exportWPT" on the sample project, start to exit
// Target: NEW - OLD <= 10 ms for both on the sample project; with --marks,
// NEW / OLD <= 1.05 for the batch.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "point_project.h"
#include "process_run.h"

namespace {

namespace fs = std::filesystem;
using waybook::bench::RunProcess;

struct Build {
  std::string label;
  fs::path exe;  // the copy beside the sample tables
  std::vector<double> window;
  std::vector<double> batch;
};

// The sample project with the executable (and a map plugin beside it, if
// any) in its tables' folder, as run.sh installs it; with `tables`, their
// tables in place of the sample's.
fs::path Install(const fs::path& work, const std::string& label, const fs::path& exe,
                 const waybook::generator::GeneratedProject* tables) {
  const fs::path root = work / label;
  fs::copy(WAYBOOK_SAMPLE_DIR, root, fs::copy_options::recursive);
  if (tables != nullptr) waybook::generator::WriteProjectTables(root / "marksdb", *tables);
  const fs::path installed = root / "marksdb" / "waybook";
  fs::copy_file(exe, installed);
  const fs::path plugin = exe.parent_path() / "waybook_map.so";
  if (fs::exists(plugin)) fs::copy_file(plugin, root / "marksdb" / "waybook_map.so");
  fs::create_directories(root / "out");
  return installed;
}

double WindowMs(const Build& build, const std::string& probe) {
  ::setenv("LD_PRELOAD", probe.c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  const auto result = RunProcess({build.exe.string()});
  ::unsetenv("LD_PRELOAD");
  if (result.output.empty()) throw std::runtime_error(build.label + ": no first paint reported");
  const std::chrono::nanoseconds painted(std::stoll(result.output));
  return std::chrono::duration<double, std::milli>(painted - start.time_since_epoch()).count();
}

double BatchMs(const Build& build) {
  fs::current_path(build.exe.parent_path().parent_path() / "out");
  const auto result = RunProcess({build.exe.string(), "-exportWPT"});
  if (result.exitCode != 0) throw std::runtime_error(build.label + ": -exportWPT failed");
  return result.seconds * 1000.0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> exes;
  int runs = 20;
  long marks = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--marks" && i + 1 < argc) {
      marks = std::max(1L, std::atol(argv[++i]));
    } else {
      exes.push_back(arg);
    }
  }
  if (exes.size() != 2) {
    std::fprintf(stderr, "usage: waybook-bench-startup OLD_EXE NEW_EXE [--runs N] [--marks N]\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path work =
      fs::temp_directory_path() / ("waybook-bench-startup-" + std::to_string(::getpid()));
  try {
    fs::create_directories(work);
    std::optional<waybook::generator::GeneratedProject> tables;
    if (marks > 0) tables = waybook::bench::PointMarkProject(marks);
    const waybook::generator::GeneratedProject* generated = tables ? &*tables : nullptr;
    std::vector<Build> builds = {{"old", Install(work, "old", exes[0], generated), {}, {}},
                                 {"new", Install(work, "new", exes[1], generated), {}, {}}};
    tables.reset();
    for (Build& build : builds) {  // a first run of each warms the disk cache
      WindowMs(build, WAYBOOK_PROBE);
      BatchMs(build);
    }
    for (int run = 0; run < runs; ++run) {
      for (Build& build : builds) {
        build.window.push_back(WindowMs(build, WAYBOOK_PROBE));
        build.batch.push_back(BatchMs(build));
      }
    }
    for (const Build& build : builds) {
      std::printf("%s  window %7.1f ms (best %6.1f)   batch -exportWPT %7.1f ms (best %6.1f)\n",
                  build.label.c_str(), Median(build.window),
                  *std::min_element(build.window.begin(), build.window.end()), Median(build.batch),
                  *std::min_element(build.batch.begin(), build.batch.end()));
    }
    std::printf(
        "new - old  window %+6.1f ms   batch %+6.1f ms   (target <= +10 each; medians of %d)\n",
        Median(builds[1].window) - Median(builds[0].window),
        Median(builds[1].batch) - Median(builds[0].batch), runs);
    if (marks > 0) {
      std::printf("%ld marks: new / old  window %.2f   batch %.2f   (target: batch <= 1.05)\n",
                  marks, Median(builds[1].window) / Median(builds[0].window),
                  Median(builds[1].batch) / Median(builds[0].batch));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "waybook-bench-startup: %s\n", error.what());
    fs::remove_all(work);
    return 1;
  }
  fs::remove_all(work);
  return 0;
}
