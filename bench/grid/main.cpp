// waybook-bench-grid: the editor window on a generated project, driven by
// mouse and key events on the offscreen platform.
//
//   waybook-bench-grid [--marks 1000000] [--runs 3] [--dir D] [--keep]
//
// Measured, each step followed by the events it posted and a repaint of
// the marks grid:
//   Load        "Load" in the window, against OpenProject alone (reference)
//   category    a click on another category
//   page        Page Down in the marks grid
//   row         Down in the marks grid
//   copy 1000   1,000 marks dropped from a second window onto a category
//   move 1000   1,000 marks dropped on another category of their window
// Targets: Load <= 1.2 x OpenProject; category, page and row <= 16 ms at
// the 95th percentile; a drop of 1,000 marks <= 200 ms.
#include <stdlib.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "UnMain.h"
#include "bench_options.h"
#include "project_generator.h"
#include "ui/edit/marks_drag_drop.h"

namespace {

namespace fs = std::filesystem;
using waybook::DataGrid;
using waybook::TfrmMain;
using waybook::bench::BestTime;
using waybook::bench::TimeOf;

// Answers the folder chooser with the project; every other box is counted.
class BenchDialogs : public waybook::EditorDialogs {
 public:
  explicit BenchDialogs(QString dir) : dir_(std::move(dir)) {}
  void ShowError(QWidget*, const QString& message) override {
    std::fprintf(stderr, "error box: %s\n", message.toUtf8().constData());
  }
  void ShowMessage(QWidget*, const QString&, const QString&) override {}
  waybook::TCloseAnswer AskSaveChanges(QWidget*) override { return waybook::TCloseAnswer::caNo; }
  bool AskConfirmation(QWidget*, const QString&) override { return false; }
  QString ChooseDirectory(QWidget*) override { return dir_; }
  QStringList AskImportFileNames(QWidget*) override { return {}; }
  QString AskSaveFileName(QWidget*, const waybook::TSaveDialogPreset&) override { return {}; }

 private:
  QString dir_;
};

// The events a step posted, then the marks grid painted.
void settle(TfrmMain& window) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  window.GRMarks().viewport()->repaint();
  window.GrCats().viewport()->repaint();
}

double percentile95(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[std::size_t(double(samples.size() - 1) * 0.95)];
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

QPoint cellOf(const DataGrid& grid, int row, int column) {
  return grid.visualRect(grid.Model().index(row, column)).center();
}

void dropOn(DataGrid& cats, int row, const TfrmMain& source) {
  QMimeData data;
  data.setData(QString::fromUtf8(waybook::kMarksMimeType),
               waybook::MarksDragOrigin(std::uintptr_t(&source)));
  const QPoint point = cellOf(cats, row, 1);
  const auto actions = Qt::MoveAction | Qt::CopyAction;
  QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(cats.viewport(), &enter);
  QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(cats.viewport(), &move);
  QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(cats.viewport(), &drop);
  if (!drop.isAccepted()) throw std::runtime_error("the drop was refused");
}

// Selects the first `count` marks of the grid's view.
void selectFirst(DataGrid& grid, int count) {
  const auto& model = grid.Model();
  grid.selectionModel()->select(
      QItemSelection(model.index(0, 0), model.index(count - 1, model.columnCount() - 1)),
      QItemSelectionModel::ClearAndSelect);
}

int run(const waybook::bench::BenchOptions& options) {
  fs::path dir = options.dir;
  if (dir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "waybook-bench-grid-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  if (!fs::exists(dir / "marks.sml")) {
    waybook::generator::GeneratorOptions generatorOptions;
    generatorOptions.marks = options.marks;
    generatorOptions.categories = 5;
    waybook::generator::WriteProjectTables(dir,
                                           waybook::generator::GenerateProject(generatorOptions));
  }
  BenchDialogs dialogs(QString::fromStdString(dir.string()));

  BestTime open, load;
  for (long i = 0; i < options.runs; ++i) {
    waybook::MarksProject project;
    open.Keep(TimeOf([&] { project.OpenProject(dir.string()); }));
  }
  auto window = std::make_unique<TfrmMain>(dialogs, dir.string());
  window->show();
  QAction* load1 = window->findChild<QAction*>("Load1");
  for (long i = 0; i < options.runs; ++i) {
    load.Keep(TimeOf([&] {
      load1->trigger();
      settle(*window);
    }));
  }

  DataGrid& cats = window->GrCats();
  DataGrid& marks = window->GRMarks();
  marks.setFocus();
  std::vector<double> category, page, row;
  for (int i = 0; i < 40; ++i) {
    const int target = i % cats.Model().rowCount();
    category.push_back(TimeOf([&] {
                         QTest::mouseClick(cats.viewport(), Qt::LeftButton, Qt::NoModifier,
                                           cellOf(cats, target, 1));
                         settle(*window);
                       }).wall);
  }
  QTest::mouseClick(cats.viewport(), Qt::LeftButton, Qt::NoModifier, cellOf(cats, 0, 1));
  settle(*window);
  for (int i = 0; i < 200; ++i) {
    page.push_back(TimeOf([&] {
                     QTest::keyClick(&marks, Qt::Key_PageDown);
                     settle(*window);
                   }).wall);
    row.push_back(TimeOf([&] {
                    QTest::keyClick(&marks, Qt::Key_Down);
                    settle(*window);
                  }).wall);
  }

  // A second window on the same project gives 1,000 marks to the first.
  window->findChild<QAction*>("New1")->trigger();
  TfrmMain& second = *window->FurtherWindows().back();
  settle(second);
  QTest::mouseClick(cats.viewport(), Qt::LeftButton, Qt::NoModifier, cellOf(cats, 0, 1));
  settle(*window);
  selectFirst(second.GRMarks(), 1000);
  const double copy = TimeOf([&] {
                        dropOn(cats, 1, second);
                        settle(*window);
                      }).wall;
  selectFirst(marks, 1000);
  const double move = TimeOf([&] {
                        dropOn(cats, 2, *window);
                        settle(*window);
                      }).wall;
  const int changes = window->Project().CDMarks().ChangeCount();

  std::printf("marks %ld in %d categories, peak %.0f MB\n", options.marks, cats.Model().rowCount(),
              peakMegabytes());
  std::printf("%-28s %9s %7s\n", "", "wall s", "ratio");
  std::printf("%-28s %9.3f %7.2f\n", "OpenProject (reference)", open.wall, 1.0);
  std::printf("%-28s %9.3f %7.2f\n", "Load in the window", load.wall, load.wall / open.wall);
  std::printf("%-28s %9.4f\n", "category switch p95", percentile95(category));
  std::printf("%-28s %9.4f\n", "page down p95", percentile95(page));
  std::printf("%-28s %9.4f\n", "row down p95", percentile95(row));
  std::printf("%-28s %9.4f\n", "copy 1000 from a window", copy);
  std::printf("%-28s %9.4f   (%d changes)\n", "move 1000 within a window", move, changes);
  std::printf(
      "targets: Load <= 1.2 x OpenProject; switch, page, row <= 0.016 s at p95; "
      "a drop of 1000 <= 0.2 s\n");
  window.reset();
  if (options.dir.empty() && !options.keep) fs::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  try {
    return run(waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-grid"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-bench-grid: %s\n", e.what());
    return 1;
  }
}
