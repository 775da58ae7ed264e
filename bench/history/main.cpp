// waybook-bench-history: what the edit history keeps and how fast it gives
// back a step, on a generated project.
//
//   waybook-bench-history [--marks 1000000]
//
// 10,000 steps of one cell edit each: the memory the process takes for them
// (resident size before and after), against the same edits made with no
// history (the table's own versions of the records). Then one undo and one
// redo of a step that moved 1,000 marks, against the move itself.
// Targets: 10,000 single edits <= 50 MB; undo of the 1,000-mark move <= 100 ms.
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "bench_options.h"
#include "database/project/mark_transfer.h"
#include "database/table/data_table.h"
#include "project_generator.h"
#include "ui/edit/edit_history.h"

namespace {

using waybook::DataTable;
using waybook::bench::MsSince;
using Clock = std::chrono::steady_clock;

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Tables {
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
  explicit Tables(long count) { waybook::generator::OpenGeneratedTables(cats, marks, count); }
};

// Renames 10,000 marks, one step each when a history is there.
void editMany(DataTable& marks, waybook::EditHistory* history) {
  const std::size_t name = marks.Field("name");
  for (DataTable::Bookmark b = 1; b <= 10000; ++b) {
    marks.EditBookmark(b * 7);
    marks.SetAsString(name, "Renamed mark");
    marks.Post();
    if (history) history->CloseStep();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  waybook::bench::BenchOptions options;
  try {
    options = waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-history");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  double plainMb = 0;
  {
    Tables plain(options.marks);
    const double before = residentMb();
    editMany(plain.marks, nullptr);
    plainMb = residentMb() - before;
  }
  Tables tables(options.marks);
  waybook::EditHistory history(tables.cats, tables.marks);
  const double before = residentMb();
  editMany(tables.marks, &history);
  const double withHistoryMb = residentMb() - before;
  std::printf("marks %ld\n", options.marks);
  std::printf(
      "10,000 single edits: %.1f MB with the history, %.1f MB without: the history "
      "takes %.1f MB (target <= 50)\n",
      withHistoryMb, plainMb, withHistoryMb - plainMb);

  // A move of 1,000 marks of the first category to the last one.
  DataTable& marks = tables.marks;
  DataTable& cats = tables.cats;
  cats.First();
  std::vector<DataTable::Bookmark> moved;
  for (int i = 0; i < marks.RecordCount() && moved.size() < 1000; ++i) {
    moved.push_back(marks.PresentedBookmark(i));
  }
  cats.Last();
  const std::int64_t target = cats.AsInteger(cats.Field("id"));
  auto start = Clock::now();
  waybook::MoveMarksToCategory(marks, moved, target);
  history.CloseStep();
  const double moveMs = MsSince(start);
  start = Clock::now();
  history.Stack().undo();
  const double undoMs = MsSince(start);
  start = Clock::now();
  history.Stack().redo();
  const double redoMs = MsSince(start);
  std::printf(
      "move of %zu marks %.1f ms; its undo %.1f ms (target <= 100), redo %.1f ms; "
      "undo / move %.2f\n",
      moved.size(), moveMs, undoMs, redoMs, undoMs / moveMs);
  return 0;
}
