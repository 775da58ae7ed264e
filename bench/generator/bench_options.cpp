/*
 * Reads the benchmarks' command line, provides the folder they work in, fills it with a generated
 * project and supplies the clock and percentile helpers. Parsed options go to ScratchFolder, whose
 * path can then be given to WriteBenchProject. CpuSeconds is also the processor clock behind the
 * header's TimeOf, which times project generation here.
 */
#include "bench_options.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "project_generator.h"

namespace waybook::bench {

void WriteBenchProject(const std::filesystem::path& dir, long marks) {
  generator::GeneratorOptions options;
  options.marks = marks;
  // The measured time covers both generating the records and writing the tables.
  const RunTime generated =
      TimeOf([&] { generator::WriteProjectTables(dir, generator::GenerateProject(options)); });
  std::fprintf(stderr, "%ld marks in %s, generated in %.1f s\n", marks, dir.c_str(),
               generated.wall);
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // Adding 0.5 before the cast rounds to the nearest index: for 10 values and p = 0.95, 0.95 * 9 +
  // 0.5 = 9.05 gives index 9.
  return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

BenchOptions ParseBenchOptions(int argc, char** argv, const std::string& program) {
  BenchOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    // Advances i past the value it reads. The end check rejects trailing text such as "10x", which
    // from_chars alone would accept as 10.
    auto number = [&](long& out) {
      const std::string_view text = argv[++i];
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
      if (ec != std::errc() || end != text.data() + text.size() || out <= 0) {
        throw std::runtime_error("bad value for " + std::string(arg));
      }
    };
    if (arg == "--marks" && hasValue) {
      number(o.marks);
    } else if (arg == "--runs" && hasValue) {
      number(o.runs);
    } else if (arg == "--dir" && hasValue) {
      o.dir = argv[++i];
    } else if (arg == "--keep") {
      o.keep = true;
    } else {
      // An option that needs a value but comes last also lands here, since hasValue is false.
      throw std::runtime_error("usage: " + program + " [--marks N] [--runs N] [--dir D] [--keep]");
    }
  }
  return o;
}

ScratchFolder::ScratchFolder(const BenchOptions& options, const std::string& name)
    : path_(options.dir) {
  // A folder given by the caller leaves remove_ false, so the destructor never deletes it.
  if (!path_.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
  remove_ = !options.keep;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (remove_) std::filesystem::remove_all(path_, error);
}

double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace waybook::bench
