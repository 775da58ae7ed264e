// waybook-bench-bulk: many marks of a generated project changed at once, as
// the window's "Edit" menu changes them, and each change undone through the
// edit history.
//
//   waybook-bench-bulk [--marks 1000000] [--runs 3] [--dir D] [--keep]
//
// Measured, each change followed by the closing of its history step:
//   visible, icon, category   100,000 marks spread over the table given
//                             "visible", "picname" or "categoryid", and undone
//   drop 1000                 the marks of one category (at most 1,000)
//                             moved to another (MoveMarksToCategory), and undone
// References, in the same process:
//   open          OpenProject of the same project
//   plain         the same 100,000 records copied with the value changed,
//                 without the table's index, change log or history
//   former drop   the same drop made by posting one record at a time
// Targets: each change of 100,000 marks and each undo <= 1 s at 1,000,000
// marks; the drop <= 200 ms. Every figure is the best of --runs runs.
#include <stdlib.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_options.h"
#include "database/project/mark_transfer.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "project_generator.h"
#include "ui/edit/edit_history.h"

namespace {

namespace fs = std::filesystem;
using waybook::DataTable;
using waybook::EditHistory;
using waybook::MarksChanged;
using waybook::bench::BestTime;
using waybook::bench::TimeOf;

constexpr std::size_t kBulkMarks = 100000;
constexpr std::size_t kDropMarks = 1000;

// Every n-th current record in storage order, `count` of them at most.
std::vector<DataTable::Bookmark> spread(const DataTable& marks, std::size_t count) {
  std::vector<DataTable::Bookmark> current;
  for (DataTable::Bookmark b = 1; b <= marks.Packet().rows.size(); ++b) {
    if (marks.IsCurrent(b)) current.push_back(b);
  }
  const std::size_t step = std::max<std::size_t>(1, current.size() / count);
  std::vector<DataTable::Bookmark> chosen;
  for (std::size_t i = 0; i < current.size() && chosen.size() < count; i += step) {
    chosen.push_back(current[i]);
  }
  return chosen;
}

// The presented marks (of the current category), `count` at most.
std::vector<DataTable::Bookmark> presented(const DataTable& marks, std::size_t count) {
  std::vector<DataTable::Bookmark> records;
  for (int i = 0; i < marks.RecordCount() && records.size() < count; ++i) {
    records.push_back(marks.PresentedBookmark(i));
  }
  return records;
}

// The floor of any edit: each record copied with one value changed.
std::size_t plainPass(const DataTable& marks, const std::vector<DataTable::Bookmark>& records) {
  const std::size_t visible = marks.Field("visible");
  waybook::RecordBuilder builder(marks.FieldCount());
  std::size_t bytes = 0;
  for (DataTable::Bookmark b : records) {
    builder.Load(marks.RecordAt(b));
    builder.SetBool(visible, false);
    bytes += builder.Build().Raw(visible).size();
  }
  return bytes;
}

// The drop as it was made before batches: one post at a time.
void formerDrop(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                std::int64_t category) {
  const std::size_t field = marks.Field("categoryid");
  const waybook::DisplaySuspension suspended(marks);
  for (DataTable::Bookmark record : records) {
    if (!marks.GotoBookmark(record)) continue;
    marks.Edit();
    marks.SetInteger(field, category);
    marks.Post();
  }
}

struct Operation {
  const char* name;
  std::function<MarksChanged(DataTable&, const std::vector<DataTable::Bookmark>&)> change;
};

int run(const waybook::bench::BenchOptions& options) {
  const waybook::bench::ScratchFolder scratch(options, "waybook-bench-bulk");
  const fs::path& dir = scratch.Path();
  waybook::bench::WriteBenchProject(dir, options.marks);

  waybook::MarksProject project;
  DataTable& cats = project.CDCats();
  DataTable& marks = project.CDMarks();
  const std::vector<Operation> operations = {
      {"visible", [](DataTable& t, const auto& r) { return SetMarksVisible(t, r, false); }},
      {"icon",
       [](DataTable& t, const auto& r) {
         return SetMarksIcon(t, r, std::optional<std::string>("Bench.png"));
       }},
      {"category", [&](DataTable& t, const auto& r) {
         return MoveMarksToCategory(t, r, cats.PresentedRecord(1).Int(cats.Field("id")));
       }}};
  std::vector<BestTime> changes(operations.size());
  std::vector<BestTime> undos(operations.size());
  BestTime open, plain, drop, dropUndo, former;
  std::size_t bulkCount = 0;
  std::size_t dropCount = 0;
  for (long i = 0; i < options.runs; ++i) {
    open.Keep(TimeOf([&] { project.OpenProject(dir.string()); }));
    EditHistory history(cats, marks);
    std::vector<DataTable::Bookmark> records = spread(marks, kBulkMarks);
    bulkCount = records.size();
    std::size_t bytes = 0;
    plain.Keep(TimeOf([&] { bytes = plainPass(marks, records); }));
    if (bytes == 0) throw std::runtime_error("the plain pass read nothing");
    for (std::size_t op = 0; op < operations.size(); ++op) {
      records = spread(marks, kBulkMarks);
      MarksChanged result;
      changes[op].Keep(TimeOf([&] {
        const waybook::DisplaySuspension suspended(marks);
        result = operations[op].change(marks, records);
        history.CloseStep();
      }));
      if (result.changed == 0 || history.Stack().count() != 1) {
        throw std::runtime_error(std::string(operations[op].name) + " changed nothing");
      }
      undos[op].Keep(TimeOf([&] { history.Stack().undo(); }));
      history.Clear();
    }

    // A drop from the first category onto the second, as the window makes it.
    const std::int64_t target = cats.PresentedRecord(1).Int(cats.Field("id"));
    records = presented(marks, kDropMarks);
    dropCount = records.size();
    drop.Keep(TimeOf([&] {
      const waybook::DisplaySuspension suspended(marks);
      MoveMarksToCategory(marks, records, target);
      history.CloseStep();
    }));
    dropUndo.Keep(TimeOf([&] { history.Stack().undo(); }));
    history.Clear();
    records = presented(marks, kDropMarks);
    former.Keep(TimeOf([&] { formerDrop(marks, records, target); }));
  }

  std::printf("marks %ld, %zu changed at once, drop of %zu\n", options.marks, bulkCount, dropCount);
  std::printf("%-28s %9s %9s %9s\n", "best of runs", "wall s", "/ open", "/ plain");
  const auto line = [&](const std::string& name, const BestTime& b) {
    std::printf("%-28s %9.3f %9.2f %9.1f\n", name.c_str(), b.wall, b.wall / open.wall,
                b.wall / plain.wall);
  };
  line("open (reference)", open);
  line("plain (reference)", plain);
  for (std::size_t op = 0; op < operations.size(); ++op) {
    line(std::string(operations[op].name) + " of " + std::to_string(bulkCount), changes[op]);
    line("  undo", undos[op]);
  }
  std::printf("%-28s %9.3f %9s %9.2f\n", "drop (former, reference)", former.wall, "", 1.0);
  std::printf("%-28s %9.3f %9s %9.2f\n", "drop", drop.wall, "", drop.wall / former.wall);
  std::printf("%-28s %9.3f %9s %9.2f\n", "  undo", dropUndo.wall, "", dropUndo.wall / former.wall);
  std::printf("(drop ratios are to the former drop)\n");
  std::printf(
      "targets: each change of 100,000 marks and its undo <= 1 s at 1,000,000 marks; "
      "the drop <= 200 ms\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The edit history lives on Qt's undo stack; no window is made.
  QCoreApplication application(argc, argv);
  try {
    return run(waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-bulk"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-bench-bulk: %s\n", e.what());
    return 1;
  }
}
