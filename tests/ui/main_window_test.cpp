// The editor window: layout, menus, commands, further windows, the close
// question and the exports, on the real window with dialogs answered by the
// test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <map>
#include <memory>

#include "UnMain.h"
#include "database/project/marks_tables.h"
#include "ui/start/design_scale.h"
#include "ui/start/main_layout.h"
#include "ui/start/window_place.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder holding a freshly written sample project, and real
// windows whose dialogs are answered by dialogs_. A test sets the answers in dialogs_, triggers a
// command by the object name of its action, then reads the window, the tables, the files and what
// dialogs_ recorded. Windows are locals of the tests, so they are gone before the fixture's
// members are destroyed.
class MainWindowTest : public ::testing::Test {
 protected:
  // temp_ is declared before projectDir_, so its path already exists when this initializer reads
  // it. Swapping the two members would read a folder that is not yet constructed.
  MainWindowTest() : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb") {
    WriteProjectTables(projectDir_, SampleCategories(), SampleMarks());
  }

  // Shows the window without opening a project: exeDir is merely the folder that "Load1" will open
  // later. Tests of the empty state stop here, the others go through LoadedWindow.
  std::unique_ptr<TfrmMain> MakeWindow(const fs::path& exeDir) {
    auto window = std::make_unique<TfrmMain>(dialogs_, exeDir.string());
    window->show();
    return window;
  }
  // Does not check that the load succeeded; a failure shows up in dialogs_.errors. After it the
  // first category is current, so the marks grid holds that category's one mark.
  std::unique_ptr<TfrmMain> LoadedWindow() {
    auto window = MakeWindow(projectDir_);
    Trigger(*window, "Load1");
    return window;
  }
  // Throws instead of returning null, so a renamed or missing action fails the test with its name
  // in the message rather than crashing at the first use.
  static QAction& Action(const QWidget& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromUtf8(name));
    if (action == nullptr) throw std::runtime_error(std::string("no action ") + name);
    return *action;
  }
  static void Trigger(const QWidget& window, const char* name) { Action(window, name).trigger(); }
  // Renames the current category through the categories grid, a posted edit.
  static void EditCategory(TfrmMain& window, const char* name) {
    // The current record's number serves as the model row, and column 1 is the category's name.
    // setData leaves the record in edit; PostRecord puts the change into the table, where it
    // counts as unsaved. A failed ASSERT here leaves this helper but not the calling test.
    TableModel& model = window.GrCats().Model();
    ASSERT_TRUE(model.setData(model.index(window.Project().CDCats().RecNo(), 1), QString(name)));
    ASSERT_TRUE(model.PostRecord());
  }
  // Where the main window opens on the test's screen: the designed place
  // 526, 194 when the window fits on the screen there.
  static QPoint OpeningPlace(const TfrmMain& window) {
    // Uses the window's actual size, since the designed one is scaled to the font. At a scale of 1
    // the window is 930 by 516, so it reaches to x 1456 and y 710; on a smaller available area the
    // expected place is the one PlaceInside gives.
    return PlaceInside(QRect(QPoint(kDesignedLeft, kDesignedTop), window.size()),
                       window.screen()->availableGeometry());
  }
  QString ProjectCaption() const {
    return QString::fromStdString("Project :" + projectDir_.string() + "/");
  }

  QTemporaryDir temp_;
  fs::path projectDir_;
  // Windows work with this very object, which is why a test can set answers after the window is
  // made. Assigning a new FakeDialogs() clears the answers and the records in place, while an open
  // window goes on using it.
  FakeDialogs dialogs_;
};

TEST_F(MainWindowTest, OpensEmptyAtTheDesignedPlaceWithTheDesignedLayout) {
  auto window = MakeWindow(projectDir_);
  // Position and layout are compared below, so the window has to be on the screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->objectName(), "frmMain");
  EXPECT_EQ(ShownTitle(*window), "Edit Marks");
  // Designed sizes are scaled to the font; the place is kept.
  const double scale = window->GrCats().WidthScale();
  // Takes the same scale as the categories grid. The splitter handles (6 and 7) and the width of
  // pnlGoogle (2) are compared as plain pixels further down, because they do not follow the font.
  const auto scaled = [scale](int designed) { return ScaledWidth(designed, scale); };
  EXPECT_EQ(window->pos(), OpeningPlace(*window));
  EXPECT_EQ(window->size(), QSize(scaled(930), scaled(516)));
  EXPECT_EQ(window->GrCats().Model().rowCount(), 0);
  EXPECT_EQ(window->GRMarks().Model().rowCount(), 0);

  auto* memo = window->findChild<QPlainTextEdit*>("DBMemo1");
  auto* pnlGoogle = window->findChild<QFrame*>("pnlGoogle");
  auto* splitter1 = window->findChild<QSplitter*>("Splitter1");
  auto* splitter2 = window->findChild<QSplitter*>("Splitter2");
  ASSERT_TRUE(memo && pnlGoogle && splitter1 && splitter2);
  EXPECT_EQ(window->GrCats().width(), scaled(334));
  EXPECT_EQ(splitter1->handleWidth(), 6);
  EXPECT_EQ(splitter2->handleWidth(), 7);
  EXPECT_EQ(memo->height(), scaled(89));
  EXPECT_EQ(pnlGoogle->width(), 2);
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);

  // Left to right: categories, marks over the memo, the map panel.
  const auto left = [&](const QWidget* w) { return w->mapTo(window.get(), QPoint(0, 0)); };
  // The widgets have different parents, so their own x and y cannot be compared; left() maps each
  // corner into the window's coordinates first.
  EXPECT_LT(left(&window->GrCats()).x(), left(&window->GRMarks()).x());
  EXPECT_LT(left(&window->GRMarks()).x(), left(pnlGoogle).x());
  EXPECT_EQ(left(&window->GRMarks()).x(), left(memo).x());
  EXPECT_LT(left(&window->GRMarks()).y(), left(memo).y());
  // The memo starts on the very row where the marks grid ends: no gap and no splitter handle lies
  // between them.
  EXPECT_EQ(left(&window->GRMarks()).y() + window->GRMarks().height(), left(memo).y());
  const QWidget* pnlMain = window->findChild<QFrame*>("pnlMain");
  // QRect::right() is the last pixel inside, one less than left plus width. For a panel at 0 with
  // a width of 600 it is 599, so 599 + 1 + 7 = 607 is where pnlGoogle starts, just past the 7
  // pixel handle of Splitter2.
  EXPECT_EQ(pnlMain->geometry().right() + 1 + 7, pnlGoogle->geometry().left());
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrderWithTheirShortcuts) {
  auto window = MakeWindow(projectDir_);
  // enabled defaults to true, so the tables below spell it out just for entries that must be
  // disabled.
  struct Item {
    const char* name;
    const char* caption;
    bool enabled = true;
  };
  // The size is asserted before the loop, so a missing item cannot lead to an index past the end
  // of the list. That ASSERT leaves the lambda alone; the test goes on to the next menu.
  const auto expectItems = [](const QList<QAction*>& actions, const std::vector<Item>& items,
                              const char* menu) {
    ASSERT_EQ(actions.size(), qsizetype(items.size())) << menu;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const QAction* action = actions[qsizetype(i)];
      EXPECT_EQ(action->objectName(), items[i].name) << menu;
      EXPECT_EQ(action->text(), items[i].caption) << menu << " " << items[i].name;
      EXPECT_EQ(action->isEnabled(), items[i].enabled) << menu << " " << items[i].name;
    }
  };
  // N1 and N2 are ordinary disabled actions with the text "|", which act as dividers in the bar.
  // N3 in the export menu is a real separator and has no text.
  expectItems(window->menuBar()->actions(),
              {{"Load1", "&Load"},
               {"Open1", "&Open…"},
               {"OpenRecent1", "Open &Recent"},
               {"Save1", "&Save"},
               {"mnExportMP", "E&xport"},
               {"Import1", "&Import"},
               {"Edit1", "&Edit"},
               {"N1", "|", false},
               {"Reindex1", "Rein&dex"},
               {"New1", "&New"},
               {"N2", "|", false},
               {"Show1", "Show &Google"}},
              "MainMenu1");
  QMenu* exportMenu = Action(*window, "mnExportMP").menu();
  ASSERT_NE(exportMenu, nullptr);
  expectItems(exportMenu->actions(),
              {{"mnExportVisiblelKML", "Visible to KML"},
               {"mnExportVisibleKMZ", "Visible to KMZ"},
               {"mnExportSelectedWPT", "Visible to WPT"},
               {"N3", ""},
               {"mnExportVisiblelMP", "Visible to MP"},
               {"mnExportVisibleGPX", "Visible to GPX"}},
              "Export");
  // An empty caption does not prove a separator, so the kind of the entry is checked on its own.
  EXPECT_TRUE(exportMenu->actions()[3]->isSeparator());
  expectItems(window->PopupCats().actions(),
              {{"mnExportCatalogToKml", "Export To Kml"},
               {"mnExportCatalogToWpt", "Export To Wpt"},
               {"ExportCatalogToKmz", "Export To Kmz"},
               {"mnExportCatalogToGpx", "Export To Gpx"},
               {"", ""},
               {"Undo1", "Undo", false}},
              "PopupCats");
  // Undo1 is expected to be disabled here and in the categories menu because no project is open
  // and nothing has been edited yet.
  expectItems(window->PopupMarks().actions(),
              {{"mnSaveSelectedToKml", "Export To Kml"},
               {"mnSaveSelectedToWpt", "Export To Wpt"},
               {"mnExportToKmz", "Export To Kmz"},
               {"mnSaveSelectedToGpx", "Export To Gpx"},
               {"", ""},
               {"Undo1", "Undo", false},
               {"", ""},
               {"mnSetIcon", "Set icon…"},
               {"mnSetVisible", "Visible"},
               {"mnSetHidden", "Hidden"},
               {"mnSetScales", "Set scales…"},
               {"mnMoveToCategory", "Move to category"},
               {"mnDeleteMarks", "Delete"}},
              "PopupMarks");
  // With this policy Qt opens no menu itself but emits customContextMenuRequested, the signal that
  // the right click test emits by hand.
  EXPECT_EQ(window->GrCats().contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(window->GRMarks().contextMenuPolicy(), Qt::CustomContextMenu);
  // The edit history: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y; the search Ctrl+F;
  // Ctrl+S, Ctrl+O, Ctrl+Q, Ctrl+I for saving, opening, closing and
  // importing; and F10 to the menu bar.
  const std::map<QString, QString> keys = {{"Find1", "Ctrl+F"},   {"Save1", "Ctrl+S"},
                                           {"Open1", "Ctrl+O"},   {"Quit1", "Ctrl+Q"},
                                           {"Import1", "Ctrl+I"}, {"MenuBar1", "F10"}};
  // shortcut() returns the first key sequence of an action. Actions with several, such as Redo1,
  // are therefore compared through shortcuts() below, where the order counts too.
  for (const auto& [name, key] : keys) {
    EXPECT_EQ(Action(*window, name.toUtf8().constData()).shortcut(), QKeySequence::fromString(key))
        << name.toStdString();
  }
  EXPECT_EQ(Action(*window, "Undo1").shortcuts(),
            QList<QKeySequence>{QKeySequence::fromString("Ctrl+Z")});
  EXPECT_EQ(Action(*window, "Redo1").shortcuts(),
            (QList<QKeySequence>{QKeySequence::fromString("Ctrl+Shift+Z"),
                                 QKeySequence::fromString("Ctrl+Y")}));
  // F6 and Ctrl+Tab to the next part of the window, Shift with them to the
  // one before.
  EXPECT_EQ(
      Action(*window, "NextPart1").shortcuts(),
      (QList<QKeySequence>{QKeySequence::fromString("F6"), QKeySequence::fromString("Ctrl+Tab")}));
  // Qt reports Tab pressed with Shift as the key Backtab, so the reverse of Ctrl+Tab has to be
  // registered as Ctrl+Shift+Backtab to be matched.
  EXPECT_EQ(Action(*window, "PreviousPart1").shortcuts(),
            (QList<QKeySequence>{QKeySequence::fromString("Shift+F6"),
                                 QKeySequence::fromString("Ctrl+Shift+Backtab")}));
  // Looks for shortcuts nobody listed: an action not named above must have none. The map keys
  // doubles as the list of exceptions, so an action added there is both checked and let through;
  // "Part1" covers NextPart1 and PreviousPart1. A new shortcut has to be entered in this test or
  // it fails here.
  for (const QAction* action : window->findChildren<QAction*>()) {
    if (action->objectName() == "Undo1" || action->objectName() == "Redo1" ||
        action->objectName().endsWith("Part1") || keys.contains(action->objectName())) {
      continue;
    }
    EXPECT_TRUE(action->shortcut().isEmpty()) << action->objectName().toStdString();
    // Only the menu bar's items have access keys.
    if (window->menuBar()->actions().contains(action)) continue;
    // In an action's text "&" marks the next letter as its access key, so finding one here means
    // that a menu item outside the bar has got such a key.
    EXPECT_FALSE(action->text().contains('&')) << action->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, LoadOpensTheExecutablesFolderAndReplacesUnsavedEditsWhenTold) {
  auto window = MakeWindow(projectDir_);
  std::vector<Qt::CursorShape> cursors;  // while the tables open
  // Samples the override cursor at each event of the categories table, which is how the test sees
  // a state that is over by the time Trigger returns. No override cursor is recorded as the arrow,
  // so a missing wait cursor becomes a mismatch instead of a gap.
  const ListenerHandle listening = window->Project().CDCats().Subscribe([&](TableEvent) {
    const QCursor* cursor = QApplication::overrideCursor();
    cursors.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
  });
  Trigger(*window, "Load1");
  // Without this check the comparison below would pass when no event came: an empty list equals a
  // list of zero wait cursors.
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(cursors, std::vector<Qt::CursorShape>(cursors.size(), Qt::WaitCursor));
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("; ").toStdString();
  EXPECT_EQ(ShownTitle(*window), ProjectCaption());
  EXPECT_EQ(window->GrCats().Model().rowCount(), 3);
  EXPECT_EQ(window->GRMarks().Model().rowCount(), 1);
  EXPECT_EQ(window->GrCats().currentIndex().row(), 0);

  EditCategory(*window, "Яры");
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
  // With "No" as the answer the load goes ahead and the edit is dropped: one question is counted
  // and nothing unsaved remains.
  dialogs_.closeAnswer = TCloseAnswer::caNo;
  Trigger(*window, "Load1");
  EXPECT_EQ(dialogs_.saveQuestions, 1);
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, AFailedCommandShowsItsErrorAndTheWindowStaysUsable) {
  const fs::path empty = fs::path(temp_.path().toStdString()) / "empty";
  fs::create_directories(empty);
  auto window = MakeWindow(empty);
  // The folder exists but holds no tables, so the open itself fails and the error names the
  // missing categories file.
  Trigger(*window, "Load1");
  ASSERT_EQ(dialogs_.errors.size(), 1);
  EXPECT_TRUE(dialogs_.errors[0].contains("Categorymarks.sml")) << dialogs_.errors[0].toStdString();
  EXPECT_EQ(ShownTitle(*window), QStringLiteral("Edit Marks"));  // a failed open changes nothing
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(dialogs_.underWaitCursor, 0);

  WriteProjectTables(empty, SampleCategories(), SampleMarks());
  Trigger(*window, "Load1");
  // Still 1, the error of the first attempt: the second load in the same window added none, and
  // the three categories are shown.
  EXPECT_EQ(dialogs_.errors.size(), 1);
  EXPECT_EQ(window->GrCats().Model().rowCount(), 3);
}

TEST_F(MainWindowTest, NewOpensFurtherWindows20PixelsRightAndDown) {
  auto window = MakeWindow(projectDir_);
  // No folder is prepared in dialogs_, so the chooser comes back empty. The further window opens
  // all the same, without a project.
  Trigger(*window, "New1");  // the chooser is cancelled
  Trigger(*window, "New1");
  ASSERT_EQ(window->FurtherWindows().size(), 2u);
  // Triggered in a further window, yet the new one is added to the first window's list, which
  // therefore grows to three.
  Trigger(*window->FurtherWindows()[0], "New1");  // owned by the first window too
  ASSERT_EQ(window->FurtherWindows().size(), 3u);
  EXPECT_EQ(dialogs_.directoryChoosers, 3);
  for (const auto& further : window->FurtherWindows()) {
    EXPECT_TRUE(further->isVisible());
    EXPECT_FALSE(further->IsMainForm());
    EXPECT_TRUE(further->objectName().isEmpty());
    // The offset is taken from the first window's place and does not add up: where the designed
    // place fits, all three stand at 546, 214, including the one opened from a further window.
    EXPECT_EQ(further->pos(), OpeningPlace(*window) + QPoint(20, 20));
    EXPECT_EQ(ShownTitle(*further), "Edit Marks");
    EXPECT_EQ(further->GrCats().Model().rowCount(), 0);
  }
  EXPECT_TRUE(window->IsMainForm());
  EXPECT_EQ(window->pos(), OpeningPlace(*window));
}

TEST_F(MainWindowTest, NewOpensTheChosenFolderAndStaysInPlaceWhenThatFails) {
  auto window = MakeWindow(fs::path(temp_.path().toStdString()));
  // The chooser hands these out in order: the first "New1" gets a real project, the second a
  // folder that does not exist.
  dialogs_.directories = {QString::fromStdString(projectDir_.string()),
                          QString::fromStdString((projectDir_ / "missing").string())};
  Trigger(*window, "New1");
  Trigger(*window, "New1");
  ASSERT_EQ(window->FurtherWindows().size(), 2u);
  const TfrmMain& opened = *window->FurtherWindows()[0];
  EXPECT_EQ(ShownTitle(opened), ProjectCaption());
  EXPECT_EQ(opened.GrCats().Model().rowCount(), 3);
  EXPECT_EQ(opened.pos(), OpeningPlace(*window) + QPoint(20, 20));
  const TfrmMain& failed = *window->FurtherWindows()[1];
  ASSERT_EQ(dialogs_.errors.size(), 1);
  // The shift of 20 pixels belongs to a successful open or a cancelled chooser. After a failed
  // open the window stays visible and in the list, but at the unshifted place.
  EXPECT_EQ(failed.pos(), OpeningPlace(*window));
  EXPECT_TRUE(failed.isVisible());
  EXPECT_EQ(ShownTitle(*window), "Edit Marks");
}

TEST_F(MainWindowTest, TheCloseQuestionIsAskedOnlyWithUnsavedChanges) {
  // The first row answers "Cancel" without an edit on purpose: were the question asked after all,
  // the window would stay open and the row would fail. The other three go through each answer with
  // an unsaved edit.
  const struct {
    bool edit;
    TCloseAnswer answer;
    bool asked;
    bool closes;
    bool saved;
  } cases[] = {
      {false, TCloseAnswer::caCancel, false, true, false},
      {true, TCloseAnswer::caCancel, true, false, false},
      {true, TCloseAnswer::caNo, true, true, false},
      {true, TCloseAnswer::caYes, true, true, true},
  };
  const std::string catsFile = (projectDir_ / kCategoriesFile).string();
  for (const auto& c : cases) {
    // The files are written anew before they are read into before, so a save made in one round
    // cannot affect the comparison of the next.
    WriteProjectTables(projectDir_, SampleCategories(), SampleMarks());
    const std::string before = ReadFile(catsFile);
    dialogs_ = FakeDialogs();
    dialogs_.closeAnswer = c.answer;
    auto window = LoadedWindow();
    if (c.edit) EditCategory(*window, "Яры");
    EXPECT_EQ(window->close(), c.closes) << int(c.answer);
    EXPECT_EQ(window->isVisible(), !c.closes);
    EXPECT_EQ(dialogs_.saveQuestions, c.asked ? 1 : 0);
    EXPECT_EQ(ReadFile(catsFile) != before, c.saved);
    // "No" closes the window but does not revert the tables, so the edit still counts as unsaved
    // in memory. In the third row that gives true && !false, which is true.
    EXPECT_EQ(window->Project().HasUnsavedChanges(), c.edit && !c.saved);
    EXPECT_TRUE(dialogs_.errors.isEmpty());
  }
}

// Text typed into the memo is posted before the question, so that closing
// does not drop it unasked.
TEST_F(MainWindowTest, TextTypedIntoTheMemoIsProtectedByTheCloseQuestion) {
  auto window = LoadedWindow();
  auto* memo = window->findChild<QPlainTextEdit*>("DBMemo1");
  QTest::keyClicks(memo, "new text");
  // Typing changes the memo alone; the table has no change until the text is posted. This line
  // proves that the change counted below comes from close().
  EXPECT_EQ(window->Project().CDMarks().ChangeCount(), 0);
  // No answer is set, and the test relies on the default of FakeDialogs keeping the window open.
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs_.saveQuestions, 1);
  const DataTable& marks = window->Project().CDMarks();
  EXPECT_EQ(marks.ChangeCount(), 1);
  EXPECT_EQ(marks.AsString(marks.Field("descr")), "new text");
}

// A save that cannot make its backup keeps the window and its edits.
TEST_F(MainWindowTest, ABackupFailureOnCloseKeepsTheWindowOpen) {
  dialogs_.closeAnswer = TCloseAnswer::caYes;
  auto window = LoadedWindow();
  EditCategory(*window, "Яры");
  // With the marks file gone there is nothing to make its backup from, so the save stops although
  // the edit was made in the categories.
  fs::remove(projectDir_ / kMarksFile);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  // The failure arrives as a message with details that name the file, not through the error box,
  // which must stay empty.
  EXPECT_EQ(dialogs_.messages, QStringList{"Create Backup File Error"});
  EXPECT_TRUE(dialogs_.details[0].contains("marks.sml")) << dialogs_.details[0].toStdString();
  EXPECT_TRUE(dialogs_.errors.isEmpty());
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
}

TEST_F(MainWindowTest, ClosingTheFirstWindowAsksTheOthersAndEndsTheProgram) {
  // Lets "New1" open the sample project in the further window; without a project there would be no
  // category to edit.
  dialogs_.directories = {QString::fromStdString(projectDir_.string())};
  auto window = LoadedWindow();
  Trigger(*window, "New1");
  TfrmMain& further = *window->FurtherWindows()[0];
  EditCategory(further, "Яры");
  dialogs_.closeAnswer = TCloseAnswer::caNo;
  // The close has to happen inside the event loop, or exec() would start after the request to quit
  // and keep running. A timer of 0 fires once the loop runs.
  QTimer::singleShot(0, window.get(), [&] { window->close(); });
  QTimer safety;  // ends a loop that the close failed to end
  safety.setSingleShot(true);
  // The exit code 2 tells a loop ended by the timer from one ended by the close, for which exec()
  // returns 0.
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  safety.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  // The edit was made in the further window alone, so this one question shows that closing the
  // first window asks on behalf of the others.
  EXPECT_EQ(dialogs_.saveQuestions, 1);
}

TEST_F(MainWindowTest, AClosedFurtherWindowIsHiddenAndKept) {
  auto window = MakeWindow(projectDir_);
  Trigger(*window, "New1");
  TfrmMain& further = *window->FurtherWindows()[0];
  EXPECT_TRUE(further.close());
  EXPECT_TRUE(further.isHidden());
  // The list still owns the closed window, which keeps the reference further valid; closing it
  // does not end the first window either.
  EXPECT_EQ(window->FurtherWindows().size(), 1u);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, SaveAndReindexRunOnTheProject) {
  auto window = LoadedWindow();
  EditCategory(*window, "Яры");
  Trigger(*window, "Save1");
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
  EXPECT_TRUE(fs::exists(projectDir_ / "Categorymarks.~sml"));
  EXPECT_NE(ReadFile(projectDir_ / kCategoriesFile).find(Cp("Яры")), std::string::npos);

  // With steps to undo, Reindex asks first: it ends the edit history.
  dialogs_.confirmAnswer = true;
  // Saving does not clear the edit history: the renamed category is still a step to undo, and that
  // is what makes Reindex ask. After the confirmation the stack is empty and nothing is left
  // unsaved.
  Trigger(*window, "Reindex1");
  ASSERT_EQ(dialogs_.confirmations.size(), 1);
  EXPECT_TRUE(dialogs_.confirmations[0].contains("ends the edit history"));
  EXPECT_EQ(window->Edit().History().Stack().count(), 0);
  const DataTable& marks = window->Project().CDMarks();
  EXPECT_EQ(marks.Packet().autoIncValue, 5);
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
  EXPECT_EQ(window->GRMarks().Model().rowCount(), 1);
  EXPECT_TRUE(dialogs_.errors.isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, ExportCommandsAskForTheFileAndReportTheCount) {
  struct Case {
    const char* action;
    const char* presetName;
    const char* defaultExt;
    const char* filter;
    // Exports of the selected marks report no count, so their rows carry nullptr and the list of
    // messages must be empty for them.
    const char* count;  // the count report, or nullptr
  };
  const char* kml = "Track Files ( *.kml)|*.kml|All Files (*.* )|*.*";
  const char* kmz = "Track Files ( *.kmz)|*.kmz|All Files (*.* )|*.*";
  const char* wpt = "Track Files ( *.wpt)|*.wpt|All Files (*.* )|*.*";
  const char* mp = "Map Files ( *.mp)|*.mp|All Files (*.* )|*.*";
  // Visible: "Броды" and "Родники" with four marks; the current category
  // after loading is "Броды" with one; the selection holds one mark.
  const Case cases[] = {
      {"mnExportVisiblelKML", "waybook.kml", ".kml", kml, "Exported 4 objects"},
      {"mnExportVisibleKMZ", "waybook.kmz", ".kmz", kmz, "Exported 4 objects"},
      {"mnExportSelectedWPT", "waybook.wpt", ".wpt", wpt, "Exported 4 objects"},
      {"mnExportVisiblelMP", "waybook.mp", ".mp", mp, "Exported 4 objects"},
      {"mnExportCatalogToKml", "waybook.kml", ".kml", kml, "Exported 1 objects"},
      {"mnExportCatalogToWpt", "waybook.wpt", ".wpt", wpt, "Exported 1 objects"},
      {"ExportCatalogToKmz", "waybook.kmz", ".kmz", kmz, "Exported 1 objects"},
      {"mnSaveSelectedToKml", "waybook.kml", ".kml", kml, nullptr},
      {"mnSaveSelectedToWpt", "waybook.wpt", ".wpt", wpt, nullptr},
      {"mnExportToKmz", "waybook.kmz", ".kmz", kmz, nullptr},
  };
  auto window = LoadedWindow();
  int n = 0;
  for (const Case& c : cases) {
    // Loading again makes the first category current. The exports of visible marks move the
    // current category, and the catalog rows expect the single mark of the first one.
    Trigger(*window, "Load1");
    window->GRMarks().selectRow(0);
    // Reset after the load, so that the save dialogs and messages counted below belong to this
    // command alone.
    dialogs_ = FakeDialogs();
    // A new name per round, out1, out2 and so on, keeps a file of an earlier case from passing for
    // this one's. The name has no extension, and the file must exist under exactly that name.
    const fs::path out = fs::path(temp_.path().toStdString()) / ("out" + std::to_string(++n));
    dialogs_.saveFileName = QString::fromStdString(out.string());
    Trigger(*window, c.action);
    ASSERT_EQ(dialogs_.saveDialogs.size(), 1u) << c.action;
    EXPECT_EQ(dialogs_.saveDialogs[0].fileName, c.presetName) << c.action;
    EXPECT_EQ(dialogs_.saveDialogs[0].defaultExt, c.defaultExt) << c.action;
    EXPECT_EQ(dialogs_.saveDialogs[0].filter, c.filter) << c.action;
    EXPECT_TRUE(fs::exists(out)) << c.action;
    EXPECT_EQ(dialogs_.messages, c.count ? QStringList{c.count} : QStringList()) << c.action;
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << c.action;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogs_.underWaitCursor, 0) << c.action;

    // Cancelling the dialog writes nothing and reports nothing.
    dialogs_ = FakeDialogs();
    // A fresh FakeDialogs has no file name, which stands for a cancelled save dialog.
    Trigger(*window, c.action);
    EXPECT_EQ(dialogs_.saveDialogs.size(), 1u);
    EXPECT_TRUE(dialogs_.messages.isEmpty()) << c.action;
  }
  // A pass over the visible categories leaves the last one current.
  dialogs_.saveFileName =
      QString::fromStdString((fs::path(temp_.path().toStdString()) / "last").string());
  Trigger(*window, "mnExportVisiblelKML");
  // Loading had made row 0 current; the export walks on to row 2 and does not go back.
  EXPECT_EQ(window->GrCats().currentIndex().row(), 2);
}

// A right click makes the clicked row current and keeps the selection.
TEST_F(MainWindowTest, ARightClickMakesTheRowCurrentAndOpensTheGridsMenu) {
  auto window = LoadedWindow();
  window->GrCats().selectRow(1);
  DataGrid& marks = window->GRMarks();
  ASSERT_EQ(marks.Model().rowCount(), 3);
  // Row 0 is selected and row 2 is clicked, so the checks can tell the current row from the
  // selection.
  marks.selectRow(0);
  // visualRect gives viewport coordinates, the ones in which a scroll area's
  // customContextMenuRequested reports its position.
  const QPoint row2 = marks.visualRect(marks.Model().index(2, 1)).center();
  emit marks.customContextMenuRequested(row2);
  EXPECT_EQ(window->Project().CDMarks().RecNo(), 2);
  EXPECT_EQ(marks.currentIndex().row(), 2);
  EXPECT_EQ(marks.SelectedBookmarks(),
            std::vector<DataTable::Bookmark>{window->Project().CDMarks().PresentedBookmark(0)});
  EXPECT_TRUE(window->PopupMarks().isVisible());
  window->PopupMarks().hide();

  // Row 1 was made current at the start, so finding record 0 afterwards proves that the click
  // moved it.
  const QPoint cat0 = window->GrCats().visualRect(window->GrCats().Model().index(0, 1)).center();
  emit window->GrCats().customContextMenuRequested(cat0);
  EXPECT_EQ(window->Project().CDCats().RecNo(), 0);
  EXPECT_TRUE(window->PopupCats().isVisible());
  window->PopupCats().hide();
}

// An edit the table refuses is reported once the view is done with it.
TEST_F(MainWindowTest, ARefusedCellEditIsReportedInTheErrorBox) {
  auto window = LoadedWindow();
  TableModel& model = window->GRMarks().Model();
  EXPECT_FALSE(model.setData(model.index(0, model.ColumnOf("scale1")), QString("many")));
  // setData refuses at once, but the box comes later from the event loop; qWaitFor runs that loop
  // until the error has arrived.
  EXPECT_TRUE(dialogs_.errors.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.errors.size() == 1; }));
  EXPECT_TRUE(dialogs_.errors[0].contains("'many' is not a valid integer value"));
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
}

TEST_F(MainWindowTest, ExportsWithoutAProjectFailOrWriteNoObjects) {
  auto window = MakeWindow(projectDir_);
  const fs::path out = fs::path(temp_.path().toStdString()) / "none.kml";
  dialogs_.saveFileName = QString::fromStdString(out.string());
  // The visible categories are read from the tables, which are closed here, so the command fails,
  // reports no count and leaves no file behind.
  Trigger(*window, "mnExportVisiblelKML");
  ASSERT_EQ(dialogs_.errors.size(), 1);
  EXPECT_TRUE(dialogs_.errors[0].contains("Cannot perform this operation on a closed dataset"));
  EXPECT_TRUE(dialogs_.messages.isEmpty());
  EXPECT_FALSE(fs::exists(out));

  Trigger(*window, "mnSaveSelectedToKml");
  // The count stays at the 1 error of the command before. With no marks selected, this export
  // succeeds and writes a file with 0 objects.
  EXPECT_EQ(dialogs_.errors.size(), 1);
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(window->Exporter().ExportCount(), 0);
}

// Writes the window with the bundled sample loaded to a picture beside the
// test binary, to look at; nothing is compared.
TEST_F(MainWindowTest, Screenshot) {
  const fs::path sample = fs::path(WAYBOOK_SAMPLE_DIR) / "marksdb";
  // A checkout without the bundled sample skips the test instead of failing it.
  if (!fs::exists(sample / kCategoriesFile)) GTEST_SKIP() << "no sample project in " << sample;
  auto window = MakeWindow(sample);
  Trigger(*window, "Load1");
  ASSERT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("; ").toStdString();
  window->GrCats().selectRow(1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QString file = QStringLiteral(WAYBOOK_ARTIFACT_DIR "/waybook-window.png");
  EXPECT_TRUE(window->grab().save(file));
}

}  // namespace
}  // namespace waybook::test
