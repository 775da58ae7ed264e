// waybook-bench-find: finding marks by a part of their name or description in
// a generated project, as the window's search field does it: the first
// screen of results (60 marks, or what was found once the search is done)
// and the full count, each presented by the marks table (ShowOnly).
//
//   waybook-bench-find [--marks 1000000] [--runs 40]
//
// --runs is the number of texts searched: parts of names and of descriptions
// of marks drawn at random, some in other letter case. Reference, in the same
// process: one plain pass that copies every mark's name and description.
// Targets at 1M marks: first screen <= 50 ms and full count <= 200 ms at the
// 95th percentile.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_options.h"
#include "database/project/mark_search.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "project_generator.h"

namespace {

using waybook::DataTable;
using waybook::MarkSearch;
using waybook::bench::MsSince;
using waybook::bench::Percentile;
using Clock = std::chrono::steady_clock;

// The same steps as the window: slices of rows, the first screen shown as
// soon as it is found, the rest when the search is done.
void search(DataTable& marks, const std::string& text, double& firstMs, double& fullMs,
            std::size_t& found) {
  const auto start = Clock::now();
  MarkSearch search(marks, text);
  bool shown = false;
  while (!search.Continue(16384)) {
    if (!shown && search.Matches().size() >= 60) {
      marks.ShowOnly(search.Matches());
      firstMs = MsSince(start);
      shown = true;
    }
  }
  marks.ShowOnly(search.Matches());
  fullMs = MsSince(start);
  if (!shown) firstMs = fullMs;
  found = search.Matches().size();
}

}  // namespace

int main(int argc, char** argv) {
  waybook::bench::BenchOptions options;
  try {
    options = waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-find");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  if (options.runs < 3) options.runs = 40;
  waybook::generator::GeneratorOptions generate;
  generate.marks = options.marks;
  auto project = waybook::generator::GenerateProject(generate);
  DataTable cats("CDCats");
  DataTable marks("CDMarks");
  waybook::ConfigureCategoriesTable(cats);
  waybook::ConfigureMarksTable(marks, cats);
  cats.Open(std::move(project.categories));
  marks.Open(std::move(project.marks));
  const std::size_t name = marks.Field("name");
  const std::size_t descr = marks.Field("descr");

  // Reference: every name and description copied once.
  double referenceMs = 1e300;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    std::string copy;
    std::size_t total = 0;
    for (const auto& row : marks.Packet().rows) {
      copy.assign(row.record.Raw(name));
      total += copy.size();
      if (!row.record.IsNull(descr)) copy.assign(row.record.Raw(descr));
      total += copy.size();
    }
    referenceMs = std::min(referenceMs, MsSince(start));
    if (total == 0) std::puts("");
  }

  std::mt19937_64 random(7);
  std::vector<std::string> texts;
  const auto& rows = marks.Packet().rows;
  while (texts.size() < std::size_t(options.runs)) {
    const auto& record = rows[random() % rows.size()].record;
    const bool fromDescr = texts.size() % 2 == 1 && !record.IsNull(descr);
    const std::string_view value = record.Raw(fromDescr ? descr : name);
    if (value.size() < 6) continue;
    const std::size_t length = 3 + random() % 4;
    std::string text(value.substr(random() % (value.size() - length), length));
    if (texts.size() % 3 == 0) {
      for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xE0) c = char(b - 0x20);  // Cyrillic small to capital
      }
    }
    texts.push_back(text);
  }

  std::vector<double> first, full;
  std::size_t largest = 0;
  const double cpuStart = waybook::bench::CpuSeconds();
  for (const std::string& text : texts) {
    double f = 0, a = 0;
    std::size_t found = 0;
    search(marks, text, f, a, found);
    first.push_back(f);
    full.push_back(a);
    largest = std::max(largest, found);
    if (std::getenv("WAYBOOK_BENCH_VERBOSE") != nullptr) {
      std::printf("  %7zu found  first %6.1f ms  full %6.1f ms\n", found, f, a);
    }
    marks.EndShowing();
  }
  const double cpuPerText = (waybook::bench::CpuSeconds() - cpuStart) * 1000 / double(texts.size());
  const double first95 = Percentile(first, 0.95);
  const double full95 = Percentile(full, 0.95);
  std::printf("marks %ld, %zu texts (largest result %zu)\n", options.marks, texts.size(), largest);
  std::printf("reference: copy every name and description  %8.1f ms\n", referenceMs);
  std::printf("first screen: median %6.1f ms, 95th %6.1f ms (target <= 50)   %5.2f x reference\n",
              Percentile(first, 0.5), first95, first95 / referenceMs);
  std::printf("processor time per text (both threads): %.1f ms\n", cpuPerText);
  std::printf("full count:   median %6.1f ms, 95th %6.1f ms (target <= 200)  %5.2f x reference\n",
              Percentile(full, 0.5), full95, full95 / referenceMs);
  return 0;
}
