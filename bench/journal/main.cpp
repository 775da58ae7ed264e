// waybook-bench-journal: what the recovery journal adds to an edit, on a
// generated project.
//
//   waybook-bench-journal [--marks 1000000] [--runs 3] [--dir D]
//
// Two copies of the same tables, each with an edit history, one of them also
// with a journal (in a scratch folder): 1,000 single edits of marks spread
// over the table, each a step of its own (the journal's entry written as the
// step closes), and a step that hides 100,000 marks at once. Each time
// against the same step on the copy without a journal, in the same run; the
// flush to the disk, which follows within a second off the edit's path, is
// timed apart.
// Targets: a single edit's p95 <= 1 ms more; the 100,000-mark step <= 0.2 s more.
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_options.h"
#include "database/project/mark_transfer.h"
#include "database/table/data_table.h"
#include "project_generator.h"
#include "ui/edit/edit_history.h"
#include "ui/edit/edit_journal.h"

namespace {

using waybook::DataTable;
using waybook::bench::MsSince;
using waybook::bench::Percentile;
using Clock = std::chrono::steady_clock;

struct Window {
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
  std::unique_ptr<waybook::EditHistory> history;
  std::unique_ptr<waybook::EditJournal> journal;

  Window(long count, const std::filesystem::path* journalFolder) {
    waybook::generator::OpenGeneratedTables(cats, marks, count);
    history = std::make_unique<waybook::EditHistory>(cats, marks);
    if (journalFolder) {
      journal =
          std::make_unique<waybook::EditJournal>(cats, marks, history->Stack(), *journalFolder);
      journal->Start("/bench/marksdb/");
    }
  }
  // The step closes as the event loop closes it: history first, journal next.
  void closeStep() {
    history->CloseStep();
    if (journal) journal->CloseEntry();
  }
};

double singleEdit(Window& w, DataTable::Bookmark row) {
  const auto start = Clock::now();
  w.marks.EditBookmark(row);
  w.marks.SetAsString(w.marks.Field("name"), "Renamed mark");
  w.marks.Post();
  w.closeStep();
  return MsSince(start);
}

double hideMany(Window& w, std::size_t count, bool visible) {
  std::vector<DataTable::Bookmark> rows;
  const std::size_t total = w.marks.Packet().rows.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto row = DataTable::Bookmark(1 + (i * (total / count)) % total);
    if (w.marks.IsCurrent(row)) rows.push_back(row);
  }
  const auto start = Clock::now();
  waybook::SetMarksVisible(w.marks, rows, visible);
  w.closeStep();
  return MsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  waybook::bench::BenchOptions options;
  try {
    options = waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-journal");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  const waybook::bench::ScratchFolder scratch(options, "waybook-bench-journal");
  const std::filesystem::path folder = scratch.Path();
  Window plain(options.marks, nullptr);
  Window journaled(options.marks, &folder);
  std::printf("marks %ld\n", options.marks);

  // Single edits, alternating between the two copies so that both see the
  // same machine.
  std::vector<double> without, with;
  const std::size_t rows = plain.marks.Packet().rows.size();
  for (std::size_t i = 0; i < 1000; ++i) {
    const auto row = DataTable::Bookmark(1 + (i * 7919) % rows);
    without.push_back(singleEdit(plain, row));
    with.push_back(singleEdit(journaled, row));
  }
  const double p50Without = Percentile(without, 0.5), p95Without = Percentile(without, 0.95);
  const double p50With = Percentile(with, 0.5), p95With = Percentile(with, 0.95);
  std::printf(
      "single edit: p50 %.3f ms, p95 %.3f ms with the journal; p50 %.3f ms, p95 %.3f ms "
      "without; p95 adds %.3f ms (target <= 1)\n",
      p50With, p95With, p50Without, p95Without, p95With - p95Without);
  auto start = Clock::now();
  journaled.journal->Flush();
  std::printf("flush of 1,000 entries to the disk: %.1f ms (off the edit's path)\n",
              MsSince(start));

  double bulkWithout = 1e300, bulkWith = 1e300;
  for (long run = 0; run < options.runs; ++run) {
    const bool visible = run % 2 == 1;
    bulkWithout = std::min(bulkWithout, hideMany(plain, 100000, visible));
    bulkWith = std::min(bulkWith, hideMany(journaled, 100000, visible));
  }
  std::printf(
      "100,000 marks hidden in one step: %.1f ms with the journal, %.1f ms without; "
      "adds %.1f ms (target <= 200); journal %.1f MB\n",
      bulkWith, bulkWithout, bulkWith - bulkWithout,
      double(std::filesystem::file_size(journaled.journal->Writer().File())) / 1e6);
  start = Clock::now();
  journaled.journal->Flush();
  std::printf("flush of the bulk steps: %.1f ms (off the edit's path)\n", MsSince(start));
  return 0;
}
