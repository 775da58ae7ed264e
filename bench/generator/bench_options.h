#pragma once
// What the project benchmarks share: their command line and a CPU clock.

#include <filesystem>
#include <string>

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

// Processor time of this process, in seconds.
double CpuSeconds();

}  // namespace waybook::bench
