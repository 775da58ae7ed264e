// Long work in the window over a generated project of 200,000 marks: an
// export and an import show a progress dialog, modal to the window, while
// the window still repaints, and their "Cancel" leaves everything as it was;
// and "Import" into a new category named after each file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "export/marks_exporter.h"
#include "grid_window.h"
#include "project_generator.h"
#include "ui/dialogs/work_progress.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kGeneratedMarks = 200000;

// A generated project of 200,000 marks and its visible marks as a KML file,
// made once for all the tests of the run.
struct GeneratedFiles {
  GeneratedFiles() {
    generator::GeneratorOptions options;
    options.marks = kGeneratedMarks;
    generator::WriteProjectTables(project, generator::GenerateProject(options));
    DataTable cats("CDCats");
    DataTable marks("CDMarks");
    generator::OpenGeneratedTables(cats, marks, kGeneratedMarks);
    MarksExporter exporter(ExportContext{cats, marks, project, project, {}, {}, {}});
    exporter.ExportKml(TExportScope::esVisible, kml.string());
    kmlMarks = exporter.ExportCount();
  }
  QTemporaryDir dir;
  fs::path project = fs::path(dir.path().toStdString()) / "big";
  fs::path kml = fs::path(dir.path().toStdString()) / "generated.kml";
  int kmlMarks = 0;
};

const GeneratedFiles& Generated() {
  static const GeneratedFiles files;
  return files;
}

// Watches for the progress dialog while the work runs: once it is shown,
// asks the categories grid to repaint and, when told to, clicks "Cancel"
// once that repaint happened, as a person clicks.
class ProgressWatch : public QObject {
 public:
  // `shot`: the name of a picture of the screen taken once the window has
  // repainted under the dialog, for a person to look at.
  ProgressWatch(QWidget& window, bool cancel, QString shot = {})
      : window_(window), cancel_(cancel), shot_(std::move(shot)) {
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    timer_.start(10);
  }
  bool Shown() const { return !label_.isEmpty(); }
  QString Label() const { return label_; }
  bool WindowModal() const { return windowModal_; }
  bool RepaintedMeanwhile() const { return repainted_; }
  bool Cancelled() const { return cancelled_; }
  // A grid drew itself while work ran aside on the tables.
  bool GridPaintedAside() const { return gridPaintedAside_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (object == painted_ && repaintAsked_) repainted_ = true;
      if (object != painted_ && window_.findChild<QLabel*>(QStringLiteral("FrozenParts"))) {
        gridPaintedAside_ = true;
      }
    }
    return QObject::eventFilter(object, event);
  }

 private:
  void look() {
    auto* dialog = window_.findChild<QProgressDialog*>();
    if (dialog == nullptr || !dialog->isVisible() || cancelled_) return;
    if (label_.isEmpty()) {
      label_ = dialog->labelText();
      windowModal_ = dialog->windowModality() == Qt::WindowModal && dialog->parent() == &window_;
    }
    if (!repaintAsked_) {
      // What the window shows of the tables: the grids, or while work
      // runs aside on the tables a picture of them.
      for (DataGrid* grid : window_.findChildren<DataGrid*>()) {
        grid->viewport()->installEventFilter(this);
      }
      painted_ = window_.findChild<QLabel*>(QStringLiteral("FrozenParts"));
      if (painted_ == nullptr) painted_ = window_.findChild<DataGrid*>()->viewport();
      painted_->installEventFilter(this);
      repaintAsked_ = true;
      painted_->update();
      return;
    }
    if (!repainted_) return;
    if (!shot_.isEmpty()) {
      QGuiApplication::primaryScreen()->grabWindow(0).save(
          QStringLiteral(WAYBOOK_ARTIFACT_DIR "/%1_%2.png")
              .arg(shot_, QGuiApplication::platformName()));
      shot_.clear();
    }
    if (!cancel_) return;
    auto* button = dialog->findChild<QPushButton*>();
    if (button == nullptr || !button->isVisible()) return;
    cancelled_ = true;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QWidget& window_;
  bool cancel_;
  QString shot_;
  QTimer timer_;
  QString label_;
  bool windowModal_ = false;
  QWidget* painted_ = nullptr;
  bool repaintAsked_ = false;
  bool gridPaintedAside_ = false;
  bool repainted_ = false;
  bool cancelled_ = false;
};

class LongWorkTest : public GridWindowTest {
 protected:
  // The dialog shows sooner than for a person, so that a faster machine
  // still shows it before the work at 200,000 marks is done.
  LongWorkTest() { dialogs_.progressDelayMs = 100; }
  static void ClickExportItem(TfrmMain& window, const char* item) {
    QMenuBar* bar = window.menuBar();
    auto* menu = window.findChild<QMenu*>(QStringLiteral("mnExportMPMenu"));
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    auto* action = menu->findChild<QAction*>(QString::fromUtf8(item));
    if (action == nullptr) {
      for (QAction* a : menu->actions()) {
        if (a->objectName() == QString::fromUtf8(item)) action = a;
      }
    }
    ASSERT_NE(action, nullptr);
    const QPoint at = menu->actionGeometry(action).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
  }
  std::unique_ptr<TfrmMain> GeneratedWindow() {
    auto window = std::make_unique<TfrmMain>(dialogs_, Generated().project.string());
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->OpenProjectAtStart(Generated().project.string());
    return window;
  }
  // Ctrl+I in the marks grid; a shortcut reaches the active window only.
  static void PressImport(TfrmMain& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window.GRMarks(), Qt::Key_I, Qt::ControlModifier);
  }
  static bool ProgressDialogLeft(const QWidget& window) {
    const auto* dialog = window.findChild<QProgressDialog*>();
    return dialog != nullptr && dialog->isVisible();
  }
};

TEST_F(LongWorkTest, AnExportShowsItsProgressAndItsCancelLeavesTheOldFile) {
  auto window = GeneratedWindow();
  ASSERT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join('\n').toStdString();
  const fs::path out = fs::path(temp_.path().toStdString()) / "exports";
  fs::create_directories(out);
  const fs::path target = out / "marks.kml";
  std::ofstream(target) << "the export of last year";
  dialogs_.saveFileName = QString::fromStdString(target.string());

  {
    ProgressWatch watch(*window, true, QStringLiteral("export_progress"));
    ClickExportItem(*window, "mnExportVisiblelKML");
    EXPECT_TRUE(watch.Shown());
    EXPECT_EQ(watch.Label(), "Exporting...");
    EXPECT_TRUE(watch.WindowModal());
    EXPECT_TRUE(watch.RepaintedMeanwhile());
    EXPECT_TRUE(watch.Cancelled());
  }
  EXPECT_FALSE(ProgressDialogLeft(*window));
  EXPECT_EQ(ReadFile(target), "the export of last year");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
  EXPECT_TRUE(dialogs_.messages.isEmpty()) << dialogs_.messages.join('\n').toStdString();
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join('\n').toStdString();

  // Run to its end, the dialog goes and the count is reported.
  {
    ProgressWatch watch(*window, false);
    ClickExportItem(*window, "mnExportVisiblelKML");
    EXPECT_TRUE(watch.Shown());
  }
  EXPECT_FALSE(ProgressDialogLeft(*window));
  EXPECT_EQ(dialogs_.messages,
            QStringList{QStringLiteral("Exported %1 objects").arg(Generated().kmlMarks)});
  EXPECT_EQ(ReadFile(target), ReadFile(Generated().kml));
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

// Cancelled, the import leaves the tables exactly as they were: no change,
// no step to undo, no entry in the journal of unsaved changes.
TEST_F(LongWorkTest, AnImportShowsItsProgressAndItsCancelAddsNothing) {
  auto window = LoadedWindow();
  DataTable& marks = window->Project().CDMarks();
  DataTable& cats = window->Project().CDCats();
  const std::string before =
      marks.XmlText(XmlWriteMode::Merged) + cats.XmlText(XmlWriteMode::Merged);
  dialogs_.importFiles = {QString::fromStdString(Generated().kml.string())};
  {
    ProgressWatch watch(*window, true, QStringLiteral("import_progress"));
    PressImport(*window);
    EXPECT_TRUE(watch.Shown());
    EXPECT_EQ(watch.Label(), "Reading generated.kml...");
    EXPECT_TRUE(watch.WindowModal());
    EXPECT_TRUE(watch.RepaintedMeanwhile());
    EXPECT_TRUE(watch.Cancelled());
  }
  // Time for a step to close and the journal to be written, were there any.
  QTest::qWait(1200);
  EXPECT_FALSE(ProgressDialogLeft(*window));
  EXPECT_EQ(marks.XmlText(XmlWriteMode::Merged) + cats.XmlText(XmlWriteMode::Merged), before);
  EXPECT_EQ(marks.ChangeCount() + cats.ChangeCount(), 0);
  EXPECT_EQ(window->Edit().History().Stack().count(), 0);
  EXPECT_FALSE(window->Journal().Writer().HasFile());
  EXPECT_TRUE(dialogs_.messages.isEmpty()) << dialogs_.messages.join('\n').toStdString();
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join('\n').toStdString();

  // Not cancelled, all the marks come in as one step.
  {
    ProgressWatch watch(*window, false);
    PressImport(*window);
    EXPECT_TRUE(watch.Shown());
  }
  EXPECT_FALSE(ProgressDialogLeft(*window));
  EXPECT_EQ(dialogs_.messages,
            QStringList{QStringLiteral("Imported %1 marks from 1 files into \"Родники\"")
                            .arg(Generated().kmlMarks)});
  QTest::qWait(50);
  EXPECT_EQ(window->Edit().History().Stack().count(), 1);
  EXPECT_EQ(marks.ChangeCount(), Generated().kmlMarks);
}

// The import dialog's other target: a new category for each file, named
// after it, which the one undo step of the import takes away again.
TEST_F(LongWorkTest, AnImportCanMakeANewCategoryForEachFile) {
  auto window = LoadedWindow();
  const fs::path trip = projectDir_ / "Летний поход.gpx";
  std::ofstream(trip) << R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="59.5" lon="30.25"><name>Родник</name></wpt>
  <wpt lat="59.6" lon="30.35"><name>Брод</name></wpt>
</gpx>)";
  const fs::path camp = projectDir_ / "camp.wpt";
  std::ofstream(camp)
      << "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\n\r\n\r\n-1,Fire,1,2\r\n";
  dialogs_.importFiles = {QString::fromStdString(trip.string()),
                          QString::fromStdString(camp.string())};
  dialogs_.importTarget = TImportTarget::itNewCategoryEach;
  PressImport(*window);
  EXPECT_EQ(dialogs_.messages,
            QStringList{"Imported 3 marks from 2 files into \"Летний поход\", \"camp\""});
  const auto categories = [&] {
    std::map<QString, QStringList> shown;
    DataGrid& cats = window->GrCats();
    for (int row = 0; row < cats.Model().rowCount(); ++row) {
      Click(cats, row, "name");
      QStringList& names = shown[Text(cats, row, "name")];
      for (int mark = 0; mark < window->GRMarks().Model().rowCount(); ++mark) {
        names << Text(window->GRMarks(), mark, "name");
      }
    }
    return shown;
  };
  const std::map<QString, QStringList> expected = {{"Броды", {"F"}},
                                                   {"Летний поход", {"Брод", "Родник"}},
                                                   {"Пустая", {}},
                                                   {"Родники", {"A", "B", "C", "D", "E"}},
                                                   {"camp", {"Fire"}}};
  EXPECT_EQ(categories(), expected);
  QTest::qWait(50);
  ASSERT_EQ(window->Edit().History().Stack().count(), 1);
  window->Edit().History().Stack().undo();
  EXPECT_EQ(categories(),
            (std::map<QString, QStringList>{
                {"Броды", {"F"}}, {"Пустая", {}}, {"Родники", {"A", "B", "C", "D", "E"}}}));
}

// Opening and saving run aside: the window shows their progress and
// repaints, its grids frozen as a picture of themselves meanwhile.
TEST_F(LongWorkTest, OpenAndSaveShowTheirProgressWhileTheWindowRepaints) {
  const fs::path copy = fs::path(temp_.path().toStdString()) / "copy";
  fs::create_directories(copy);
  for (const char* file : {kCategoriesFile, kMarksFile}) {
    fs::copy_file(Generated().project / file, copy / file);
  }
  auto window = LoadedWindow();
  const auto press = [&](Qt::Key key) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(&window->GRMarks(), key, Qt::ControlModifier);
  };
  dialogs_.directories.push_back(QString::fromStdString(copy.string()));
  // At 200,000 marks an open takes about half a second, a save more: the
  // dialog is asked for when the work took clearly longer than that.
  const auto took = [](const std::chrono::steady_clock::time_point& start) {
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(800);
  };
  {
    ProgressWatch watch(*window, false, QStringLiteral("open_progress"));
    const auto start = std::chrono::steady_clock::now();
    press(Qt::Key_O);
    if (took(start)) {
      EXPECT_TRUE(watch.Shown());
      EXPECT_EQ(watch.Label(), QStringLiteral("Opening %1...").arg(copy.string().c_str()));
      EXPECT_TRUE(watch.WindowModal());
      EXPECT_TRUE(watch.RepaintedMeanwhile());
    }
    EXPECT_FALSE(watch.GridPaintedAside());
  }
  ASSERT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join('\n').toStdString();
  EXPECT_EQ(window->Project().CDMarks().IndexOrder().size(), std::size_t(kGeneratedMarks));
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("FrozenParts")), nullptr);
  EXPECT_GT(window->GRMarks().Model().rowCount(), 0) << "the grids show the project opened";

  TableModel& cats = window->GrCats().Model();
  ASSERT_TRUE(cats.setData(cats.index(window->Project().CDCats().RecNo(), 1), QString("Saved")));
  ASSERT_TRUE(cats.PostRecord());
  {
    ProgressWatch watch(*window, false, QStringLiteral("save_progress"));
    const auto start = std::chrono::steady_clock::now();
    press(Qt::Key_S);
    if (took(start)) {
      EXPECT_TRUE(watch.Shown());
      EXPECT_EQ(watch.Label(), "Saving...");
      EXPECT_TRUE(watch.RepaintedMeanwhile());
    }
    EXPECT_FALSE(watch.GridPaintedAside());
  }
  ASSERT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join('\n').toStdString();
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
  MarksProject saved;
  saved.OpenProject(copy.string());
  DataTable& savedCats = saved.CDCats();
  bool found = false;
  for (savedCats.First(); !savedCats.Eof(); savedCats.Next()) {
    found = found || savedCats.AsString(savedCats.Field("name")) == "Saved";
  }
  EXPECT_TRUE(found);
}

// A change of many marks at once is one step of the edit history, during
// which no event may come: its dialog is shown before it starts.
TEST_F(LongWorkTest, AChangeOfManyMarksSaysWhatItDoes) {
  auto window = GeneratedWindow();
  window->Find().Start();
  window->Find().Field().setText(QString::fromUtf8(" у "));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QString count = window->Find().Count().text();
        return !count.isEmpty() && !count.contains(QChar(0x2026));
      },
      60000));
  const int rows = window->GRMarks().Model().rowCount();
  ASSERT_GE(rows, 50000) << "too few results for a long change";
  window->GRMarks().setFocus();
  QTest::keyClick(&window->GRMarks(), Qt::Key_A, Qt::ControlModifier);
  QMenuBar* bar = window->menuBar();
  QMenu& edit = window->Edit().Menu();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit.menuAction()).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit.isVisible(); }));
  QAction* hidden = nullptr;
  for (QAction* action : edit.actions()) {
    if (action->objectName() == "mnSetHidden") hidden = action;
  }
  ASSERT_NE(hidden, nullptr);
  {
    ProgressWatch watch(*window, false);
    const QPoint at = edit.actionGeometry(hidden).center();
    QTest::mouseMove(&edit, at);
    QTest::mouseClick(&edit, Qt::LeftButton, {}, at);
    EXPECT_TRUE(watch.Shown());
    EXPECT_EQ(watch.Label(), QStringLiteral("Changing %1 marks...").arg(rows));
  }
  EXPECT_FALSE(ProgressDialogLeft(*window));
  QTest::qWait(50);
  EXPECT_EQ(window->Edit().History().Stack().count(), 1);
}

// Work run aside shows the dialog after half a second while the window
// repaints, and what the work throws comes back as it was thrown.
TEST_F(LongWorkTest, WorkRunAsideShowsItsProgressAndPassesItsErrorOn) {
  auto window = LoadedWindow();
  {
    ProgressWatch watch(*window, false);
    RunAside(window.get(), QStringLiteral("Working..."),
             [] { std::this_thread::sleep_for(std::chrono::milliseconds(1200)); });
    EXPECT_TRUE(watch.Shown());
    EXPECT_EQ(watch.Label(), "Working...");
    EXPECT_TRUE(watch.WindowModal());
    EXPECT_TRUE(watch.RepaintedMeanwhile());
  }
  EXPECT_FALSE(ProgressDialogLeft(*window));
  EXPECT_THROW(RunAside(window.get(), QStringLiteral("Failing..."),
                        [] { throw SaveConflictError("changed on disk"); }),
               SaveConflictError);
  EXPECT_FALSE(ProgressDialogLeft(*window));
}

}  // namespace
}  // namespace waybook::test
