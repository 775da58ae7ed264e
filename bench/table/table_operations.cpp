/*
 * Measures work on the categories and marks tables: an operation's name picks a function that
 * loads a fresh pair of tables, times the work and prints key=value lines. The open and write
 * figures pair wall time with processor time, both read just before and after the work. Loading
 * that is not itself measured is done before the clocks start.
 */
#include "table_operations.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "project_generator.h"
#include "random_source.h"

namespace waybook::bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time (user and system) of this process so far: on a busy machine
// a steadier figure than the wall time.
double cpuSeconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// cats is declared first, so it exists before marks is configured with it and is destroyed after
// marks.
struct Tables {
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
  Tables() {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
  }
};

void openTables(Tables& t, const std::filesystem::path& dir) {
  t.cats.LoadFromFile(dir / kCategoriesFile);
  t.marks.LoadFromFile(dir / kMarksFile);
}

int measureOpen(const std::filesystem::path& dir) {
  Tables t;
  t.cats.LoadFromFile(dir / kCategoriesFile);
  // Both clocks start once the categories are loaded, which keeps their cost out of the figures.
  const double cpu = cpuSeconds();
  const auto start = Clock::now();
  t.marks.LoadFromFile(dir / kMarksFile);
  const double seconds = since(start);
  std::printf("seconds=%.6f\ncpu_seconds=%.6f\nrecords=%zu\n", seconds, cpuSeconds() - cpu,
              t.marks.Packet().rows.size());
  return 0;
}

int measureWrite(const std::filesystem::path& dir) {
  Tables t;
  openTables(t, dir);
  double cpu = cpuSeconds();
  auto start = Clock::now();
  t.marks.MergeChangeLog();
  // Saving under another name leaves marks.sml as it was, so a repeated run loads the same input.
  t.marks.SaveToFile(dir / "written.sml");
  const double seconds = since(start);
  const double saveCpu = cpuSeconds() - cpu;
  // Both clocks start again, so the text figures hold nothing of the merge and save.
  cpu = cpuSeconds();
  start = Clock::now();
  const std::size_t length = t.marks.XmlText(XmlWriteMode::Merged).size();
  const double textSeconds = since(start);
  std::printf(
      "seconds=%.6f\ncpu_seconds=%.6f\ntext_seconds=%.6f\ntext_cpu_seconds=%.6f\nbytes=%zu\n",
      seconds, saveCpu, textSeconds, cpuSeconds() - cpu, length);
  return 0;
}

int measureMoves(const std::filesystem::path& dir, long moves) {
  Tables t;
  openTables(t, dir);
  std::vector<DataTable::Bookmark> categories;
  for (t.cats.First(); !t.cats.Eof(); t.cats.Next()) categories.push_back(t.cats.GetBookmark());
  // The random jumps below take a remainder by this count, so it must not be zero.
  if (categories.empty()) return 1;
  const std::size_t name = t.marks.Field("name");

  // Every move shows the first mark's name, as the grid would.
  std::size_t checksum = 0;
  // The checksum is printed at the end, which gives these reads a visible result and keeps them
  // from being optimised away.
  auto touch = [&] {
    if (!t.marks.IsEmpty()) checksum += t.marks.AsString(name).size();
    checksum += static_cast<std::size_t>(t.marks.RecordCount());
  };

  t.cats.First();
  auto start = Clock::now();
  for (long i = 0; i < moves; ++i) {
    t.cats.Next();
    // Wraps round: with 3 categories, two moves reach the third and the next one returns to the
    // first.
    if (t.cats.Eof()) t.cats.First();
    touch();
  }
  const double nextSeconds = since(start);

  generator::RandomSource random(1);
  start = Clock::now();
  for (long i = 0; i < moves; ++i) {
    // The remainder keeps the index in range: with 5 categories, a draw of 12 gives index 2.
    t.cats.GotoBookmark(categories[random.Next() % categories.size()]);
    touch();
  }
  const double gotoSeconds = since(start);
  std::printf("next_seconds=%.6f\ngoto_seconds=%.6f\nmoves=%ld\ncategories=%zu\nchecksum=%zu\n",
              nextSeconds, gotoSeconds, moves, categories.size(), checksum);
  return 0;
}

}  // namespace

// An unknown name and a caught exception both put a message on standard error and fall through to
// the final return of 1.
int RunTableOperation(std::string_view operation, const std::filesystem::path& dir, long count) {
  try {
    if (operation == "generate") {
      generator::GeneratorOptions options;
      options.marks = count;
      generator::WriteProjectTables(dir, generator::GenerateProject(options));
      return 0;
    }
    if (operation == "idle") return 0;
    if (operation == "open") return measureOpen(dir);
    if (operation == "write") return measureWrite(dir);
    if (operation == "move") return measureMoves(dir, count);
    std::fprintf(stderr, "unknown operation '%.*s'\n", int(operation.size()), operation.data());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 1;
}

}  // namespace waybook::bench
