#pragma once
// What the project benchmarks share: their command line and their clocks.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace waybook::bench {

// [--marks N] [--runs N] [--dir D] [--keep]
struct BenchOptions {
  long marks = 1000000;
  long runs = 3;
  std::filesystem::path dir;  // empty: a temporary folder
  bool keep = false;          // keep the generated project
};

// Throws std::runtime_error with the usage line of `program` on a bad argument.
BenchOptions ParseBenchOptions(int argc, char** argv, const std::string& program);

// The folder a benchmark works in: the one given, else a new temporary
// folder named after `name`, which goes again with the object unless kept.
class ScratchFolder {
 public:
  ScratchFolder(const BenchOptions& options, const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool remove_ = false;
};

// Generates a project of that many marks (the other options as designed),
// writes its tables into `dir` and says so on standard error, with the time
// it took.
void WriteBenchProject(const std::filesystem::path& dir, long marks);

// Processor time of this process, in seconds.
double CpuSeconds();

// Milliseconds of wall-clock time since `start`.
double MsSince(std::chrono::steady_clock::time_point start);

// The value at the fraction `p` (0 to 1) of the values in order, by the
// nearest rank; the values must not be empty.
double Percentile(std::vector<double> values, double p);

// Wall-clock and processor seconds of one run.
struct RunTime {
  double wall = 0;
  double cpu = 0;
};

template <typename Action>
RunTime TimeOf(Action action) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  action();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          CpuSeconds() - cpuStart};
}

// The best of several runs: each minimum kept.
struct BestTime {
  double wall = 1e300;
  double cpu = 1e300;
  void Keep(const RunTime& t) {
    wall = std::min(wall, t.wall);
    cpu = std::min(cpu, t.cpu);
  }
};

}  // namespace waybook::bench
