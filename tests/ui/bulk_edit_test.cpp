// Changing many marks at once from the "Edit" menu and the marks grid's
// pop-up menu: rows selected with the mouse, items clicked, dialogs answered
// by typing; each change one step that Ctrl+Z takes back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "database/project/mark_transfer.h"
#include "grid_window.h"
#include "ui/dialogs/icon_picker_dialog.h"
#include "ui/dialogs/scales_dialog.h"
#include "ui/edit/find_bar.h"

namespace waybook::test {
namespace {

using MarkValues = std::map<std::string, std::string>;  // field -> value, "<null>" for null

// Gives the tests actions as a user performs them, and snapshots of the marks table to compare
// before and after.
class BulkEditTest : public GridWindowTest {
 protected:
  // MarksIcons holds Bridge, Road and Roadside besides Spring.
  BulkEditTest() {
    // The files are written in the constructor, before a test body loads its window. "Road" and
    // "Roadside" begin alike, so typing "road" leaves two icons to choose from.
    const std::pair<const char*, Qt::GlobalColor> icons[] = {
        {"Bridge.png", Qt::blue}, {"Road.png", Qt::darkGreen}, {"Roadside.png", Qt::yellow}};
    for (const auto& [name, color] : icons) {
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(color);
      image.save(QString::fromStdString((projectDir_ / "MarksIcons" / name).string()), "PNG");
    }
  }

  // The plain click on the first row replaces an earlier selection, and the clicks with Ctrl add
  // to it. The list must hold at least one row, since rows[0] is read without a check.
  static void SelectRows(DataGrid& grid, const std::vector<int>& rows) {
    Click(grid, rows[0], "name");
    for (std::size_t i = 1; i < rows.size(); ++i) Click(grid, rows[i], "name", Qt::ControlModifier);
  }
  // A right click on a row, which the platform follows with a context menu event.
  static QMenu& OpenPopup(TfrmMain& window, int row) {
    DataGrid& marks = window.GRMarks();
    Click(marks, row, "name", Qt::NoModifier, Qt::RightButton);
    const QPoint at = Cell(marks, row, "name");
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, marks.viewport()->mapToGlobal(at));
    QApplication::sendEvent(marks.viewport(), &event);
    // These helpers return a value, so they use EXPECT: an ASSERT leaves its function with a bare
    // return and compiles only where the result is void.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.PopupMarks().isVisible(); }));
    return window.PopupMarks();
  }
  // A click on "Edit" in the menu bar.
  static QMenu& OpenEditMenu(TfrmMain& window) {
    QMenuBar* bar = window.menuBar();
    QMenu& menu = window.Edit().Menu();
    // The title is found by its place in the menu bar, so the click takes the same way as a
    // user's.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu.menuAction()).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    return menu;
  }
  // The item of an open menu by object name or, for categories, by text.
  static QAction* Item(const QMenu& menu, const QString& key) {
    for (QAction* action : menu.actions()) {
      if (action->objectName() == key || action->text() == key) return action;
    }
    return nullptr;
  }
  // Moves the mouse onto an item and clicks it; gives the submenu it opened.
  static QMenu* ClickItem(QMenu& menu, const QString& key) {
    QAction* action = Item(menu, key);
    EXPECT_NE(action, nullptr) << key.toStdString();
    if (action == nullptr) return nullptr;
    const QPoint at = menu.actionGeometry(action).center();
    QTest::mouseMove(&menu, at);
    // A dialog opened by the item can hold up this call until it closes, so a test has to set up
    // its answer before it calls ClickItem.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, at);
    if (QMenu* sub = action->menu()) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return sub->isVisible(); }));
      return sub;
    }
    return nullptr;
  }

  // Takes a snapshot of the stored rows of every category, whatever the grid shows. Bookmarks
  // count from 1, hence the loop up to and including the size, and rows that IsCurrent turns down
  // are left out. Keyed by id, two snapshots can be compared even if the rows have changed places.
  static std::map<std::int64_t, MarkValues> Marks(const DataTable& marks) {
    std::map<std::int64_t, MarkValues> all;
    const std::size_t id = marks.Field("id");
    for (DataTable::Bookmark b = 1; b <= marks.Packet().rows.size(); ++b) {
      if (!marks.IsCurrent(b)) continue;
      const Record& record = marks.RecordAt(b);
      MarkValues& values = all[record.Int(id)];
      for (std::size_t f = 0; f < marks.FieldCount(); ++f) {
        // The marker keeps a null apart from an empty text, which would otherwise compare as
        // equal.
        values[marks.FieldAt(f).name] =
            record.IsNull(f) ? std::string("<null>") : marks.DisplayText(record, f);
      }
    }
    return all;
  }
  // The values that differ, "id field: a -> b"; empty when none.
  static std::string Differences(const std::map<std::int64_t, MarkValues>& a,
                                 const std::map<std::int64_t, MarkValues>& b) {
    // Goes through the ids of both sides, so lost and added marks show as well. A changed field
    // gives a line such as "12 visible: True -> False". The fields are taken from the first map,
    // and at() throws if the second lacks one, so a misspelt field in an expectation cannot go
    // unnoticed.
    std::string text;
    std::set<std::int64_t> ids;
    for (const auto& entry : a) ids.insert(entry.first);
    for (const auto& entry : b) ids.insert(entry.first);
    for (std::int64_t id : ids) {
      if (!a.contains(id) || !b.contains(id)) {
        text += std::to_string(id) + (a.contains(id) ? " gone\n" : " added\n");
        continue;
      }
      for (const auto& [field, value] : a.at(id)) {
        const std::string& other = b.at(id).at(field);
        if (other != value)
          text += std::to_string(id) + " " + field + ": " + value + " -> " + other + "\n";
      }
    }
    return text;
  }
  // Turns the grid's bookmarks into mark ids, the form in which the cases name their marks.
  static std::set<std::int64_t> SelectedIds(TfrmMain& window) {
    const DataTable& marks = window.Project().CDMarks();
    std::set<std::int64_t> ids;
    for (DataTable::Bookmark b : window.GRMarks().SelectedBookmarks()) {
      ids.insert(marks.RecordAt(b).Int(marks.Field("id")));
    }
    return ids;
  }
  static std::int64_t CurrentId(TfrmMain& window) {
    const DataTable& marks = window.Project().CDMarks();
    // An empty table has no current record to read; -1 is the answer then.
    return marks.IsEmpty() ? -1 : marks.AsInteger(marks.Field("id"));
  }
};

// Every key goes to the filter field, the arrow keys too. With "road" the list keeps Road.png and
// Roadside.png, and one Down moves from the first to the second; "no ic" leaves only "No icon", so
// no Down is needed.
void typeIntoIconFilter(QWidget& dialog, const char* text, int downs) {
  auto* filter = dialog.findChild<QLineEdit*>("IconFilter");
  ASSERT_NE(filter, nullptr);
  QTest::keyClicks(filter, QString::fromUtf8(text));
  for (int i = 0; i < downs; ++i) QTest::keyClick(filter, Qt::Key_Down);
  QTest::keyClick(filter, Qt::Key_Return);
}

// Types into the two fields, Return to end. The first field has the focus
// once the dialog is shown, which may come a little after it opens.
void typeScales(QWidget& dialog, const char* scale1, const char* scale2) {
  auto* first = dialog.findChild<QLineEdit*>("scale1");
  auto* second = dialog.findChild<QLineEdit*>("scale2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, 2000));
  // An empty text sends no key and leaves the field blank. The case with "" and "250" relies on
  // this to change the second scale and keep the first.
  QTest::keyClicks(first, scale1);
  QTest::keyClick(first, Qt::Key_Tab);
  QTest::keyClicks(second, scale2);
  QTest::keyClick(second, Qt::Key_Return);
}

struct BulkCase {
  const char* name;
  std::vector<int> rows;                 // selected rows of "Родники" (A..E)
  bool editMenu;                         // else the pop-up menu over the first of them
  std::vector<const char*> items;        // the items clicked, submenu items by their text
  std::function<void(QWidget&)> answer;  // the dialog's answer, when one opens
  // In the cases, row n of the list is the mark with id 11 + n, so rows 0, 2 and 4 are the marks
  // 11, 13 and 15.
  std::vector<std::int64_t> ids;         // the marks changed
  MarkValues values;                     // their new values; none: deleted
  const char* undoText;
  bool staySelected;       // the changed marks are still shown and selected
  // Needed by the case that shows marks: on marks already visible it could not be seen to do
  // anything.
  bool hideFirst = false;  // every mark starts hidden
};

// GoogleTest finds this function by its name and uses it to print the parameter; otherwise a
// failure would show the bytes of the struct.
void PrintTo(const BulkCase& c, std::ostream* out) { *out << c.name; }

// The cases go through both menus, with and without a dialog or a submenu. An empty answer means
// that no dialog is expected, and empty values mean that the marks are gone afterwards.
const BulkCase kCases[] = {
    {"IconPickedByFilterAndArrowKey",
     {0, 2, 4},
     false,
     {"mnSetIcon"},
     [](QWidget& d) { typeIntoIconFilter(d, "road", 1); },
     {11, 13, 15},
     {{"picname", "Roadside.png"}},
     "Undo set icon of 3 marks",
     true},
    {"NoIconFromTheEditMenu",
     {0, 1},
     true,
     {"mnSetIcon"},
     [](QWidget& d) { typeIntoIconFilter(d, "no ic", 0); },
     {11, 12},
     {{"picname", "<null>"}},
     "Undo remove icon of 2 marks",
     true},
    {"Hidden",
     {1, 3},
     false,
     {"mnSetHidden"},
     {},
     {12, 14},
     {{"visible", "False"}},
     "Undo hide 2 marks",
     true},
    {"Visible",
     {0, 1, 2, 3, 4},
     true,
     {"mnSetVisible"},
     {},
     {11, 12, 13, 14, 15},
     {{"visible", "True"}},
     "Undo show 5 marks",
     true,
     true},
    {"BothScales",
     {0, 1, 2},
     true,
     {"mnSetScales"},
     [](QWidget& d) { typeScales(d, "7", "-9"); },
     {11, 12, 13},
     {{"scale1", "7"}, {"scale2", "-9"}},
     "Undo set scales of 3 marks",
     true},
    {"OneScaleKeepsTheOther",
     {3, 4},
     false,
     {"mnSetScales"},
     [](QWidget& d) { typeScales(d, "", "250"); },
     {14, 15},
     {{"scale2", "250"}},
     "Undo set scales of 2 marks",
     true},
    {"MoveToACategoryOfTheSubmenu",
     {0, 2, 4},
     false,
     {"mnMoveToCategory", "Броды"},
     {},
     {11, 13, 15},
     {{"categoryid", "2"}},
     "Undo move of 3 marks to \"Броды\"",
     false},
    {"MoveFromTheEditMenu",
     {1},
     true,
     {"mnMoveToCategory", "Пустая"},
     {},
     {12},
     {{"categoryid", "3"}},
     "Undo move of 1 mark to \"Пустая\"",
     false},
    {"Delete",
     {1, 2, 3},
     true,
     {"mnDeleteMarks"},
     {},
     {12, 13, 14},
     {},
     "Undo delete of 3 marks",
     false},
};

class BulkEditCaseTest : public BulkEditTest, public ::testing::WithParamInterface<BulkCase> {};

// Runs one case from selection to redo: take a snapshot, click through the menus, compare the
// whole table with the expected state, then undo and redo and compare again.
TEST_P(BulkEditCaseTest, ChangesTheSelectedMarksAsOneStep) {
  const BulkCase& c = GetParam();
  auto window = LoadedWindow();
  DataTable& table = window->Project().CDMarks();
  if (c.hideFirst) {
    std::vector<DataTable::Bookmark> all;
    // Collects all bookmarks first and changes the marks in one call, so the change cannot disturb
    // the walk.
    for (int i = 0; i < table.RecordCount(); ++i) all.push_back(table.PresentedBookmark(i));
    SetMarksVisible(table, all, false);
    // Empties the history after this preparation, so that the single step expected below is the
    // one made through the menu.
    window->Edit().History().Clear();
  }
  dialogs_.confirmAnswer = true;
  const auto before = Marks(table);
  SelectRows(window->GRMarks(), c.rows);
  QMenu& menu = c.editMenu ? OpenEditMenu(*window) : OpenPopup(*window, c.rows[0]);
  // Read after the menu has opened, because the right click on the first selected row can itself
  // change the current mark.
  const std::int64_t current = CurrentId(*window);

  // Made before the first click, since the dialog appears during one. Cases without a dialog leave
  // it empty.
  std::optional<ModalAnswer> answer;
  if (c.answer) answer.emplace(c.answer);
  // Follows the chain of menus: the click on "mnMoveToCategory" gives the submenu in which "Броды"
  // is clicked next. If an item opens no submenu although another click is to come, the assertion
  // stops the test.
  QMenu* open = &menu;
  for (const char* item : c.items) {
    ASSERT_NE(open, nullptr);
    open = ClickItem(*open, QString::fromUtf8(item));
  }
  if (answer) {
    ASSERT_TRUE(answer->Answered());
  }
  // Lets events still waiting in the queue run before the results are read.
  QCoreApplication::processEvents();
  ASSERT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();

  // Starts from the state before and applies only what the case names: the marks are erased when
  // it gives no values, otherwise the named fields are replaced. Every other mark and field must
  // be as it was.
  auto expected = before;
  for (std::int64_t id : c.ids) {
    if (c.values.empty()) expected.erase(id);
    for (const auto& [field, value] : c.values) expected[id][field] = value;
  }
  const auto after = Marks(table);
  EXPECT_EQ(Differences(expected, after), "");
  EXPECT_EQ(window->Edit().History().Stack().count(), 1);
  EXPECT_EQ(window->findChild<QAction*>("Undo1")->text(), QString::fromUtf8(c.undoText));
  const std::set<std::int64_t> changed(c.ids.begin(), c.ids.end());
  // Marks that were moved away or deleted are no longer in the list shown, so nothing may remain
  // selected.
  EXPECT_EQ(SelectedIds(*window), c.staySelected ? changed : std::set<std::int64_t>());
  // A current mark that has left the list cannot stay current, so it is checked only when it is
  // still shown. In the case that moves mark 12 alone, the check is passed over.
  if (c.staySelected || !changed.contains(current)) {
    EXPECT_EQ(CurrentId(*window), current) << "the current mark stays current";
  }
  if (c.values.empty()) {
    EXPECT_EQ(dialogs_.confirmations, QStringList{"Delete all selected records?"});
  }

  // Back in the window after a dialog, as the window system makes it.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The shortcuts are sent to the grid, so it gets the focus back from the menu or dialog first.
  window->GRMarks().setFocus();
  QTest::keyClick(&window->GRMarks(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Differences(before, Marks(table)), "") << "undone";
  QTest::keyClick(&window->GRMarks(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Differences(after, Marks(table)), "") << "redone";
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
}

// The case names become part of the test names, so they may consist only of letters, digits and
// underscores and must differ from one another.
INSTANTIATE_TEST_SUITE_P(Items, BulkEditCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape, or Cancel, leaves the marks alone and the history empty; the
// question of "Delete" answered with Cancel too.
TEST_F(BulkEditTest, CancelledDialogsChangeNothing) {
  auto window = LoadedWindow();
  DataTable& table = window->Project().CDMarks();
  const auto before = Marks(table);
  SelectRows(window->GRMarks(), {0, 1});
  for (const char* item : {"mnSetIcon", "mnSetScales"}) {
    // Each round needs its own answer, set up before the click that opens the dialog. Escape goes
    // to the dialog itself and not to one of its fields.
    ModalAnswer answer([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    ClickItem(OpenPopup(*window, 0), QString::fromUtf8(item));
    EXPECT_TRUE(answer.Answered()) << item;
  }
  // Makes the next confirmation come back as refused; no real message box is answered here.
  dialogs_.confirmAnswer = false;
  ClickItem(OpenEditMenu(*window), QStringLiteral("mnDeleteMarks"));
  EXPECT_EQ(dialogs_.confirmations, QStringList{"Delete all selected records?"});
  QCoreApplication::processEvents();
  EXPECT_EQ(Differences(before, Marks(table)), "");
  EXPECT_EQ(window->Edit().History().Stack().count(), 0);
  // The right clicks on row 0 fell inside the selection and must not have reduced it to that one
  // row.
  EXPECT_EQ(SelectedIds(*window), (std::set<std::int64_t>{11, 12}));
}

// The picker lists "No icon" and every icon of MarksIcons with its picture,
// starts on the current mark's icon, and narrows the list as one types.
TEST_F(BulkEditTest, TheIconPickerShowsTheIconsAndNarrowsThemByTyping) {
  auto window = LoadedWindow();
  Click(window->GRMarks(), 2, "name");  // C, whose icon is "Spring.PNG"
  ModalAnswer answer([&](QWidget& dialog) {
    auto* list = dialog.findChild<QListWidget*>("IconList");
    ASSERT_NE(list, nullptr);
    QStringList shown;
    // Filtered items stay in the list and are only hidden, so the count does not change and the
    // visible ones have to be picked out. Row 0 is "No icon" and is exempt from the check for a
    // picture.
    for (int row = 0; row < list->count(); ++row) {
      if (!list->item(row)->isHidden()) shown << list->item(row)->text();
      if (row > 0) {
        EXPECT_FALSE(list->item(row)->icon().isNull()) << row;
      }
    }
    EXPECT_EQ(shown,
              (QStringList{"No icon", "Bridge.png", "Road.png", "Roadside.png", "Spring.PNG"}));
    EXPECT_EQ(list->currentItem()->text(), "Spring.PNG");
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/icon_picker.png")));

    auto* filter = dialog.findChild<QLineEdit*>("IconFilter");
    // The filter finds its text anywhere in the name and ignores case: "R" keeps Bridge.png and
    // Spring.PNG as well and drops only "No icon". Together with the next keys it reads "ROADS",
    // which only Roadside.png contains.
    QTest::keyClicks(filter, "R");
    shown.clear();
    for (int row = 0; row < list->count(); ++row) {
      if (!list->item(row)->isHidden()) shown << list->item(row)->text();
    }
    EXPECT_EQ(shown, (QStringList{"Bridge.png", "Road.png", "Roadside.png", "Spring.PNG"}));
    QTest::keyClicks(filter, "OADS");
    EXPECT_EQ(list->currentItem()->text(), "Roadside.png") << "the first one left";
    QTest::keyClicks(filter, "x");
    // With "ROADSx" nothing matches. The list may then have no current item or keep a hidden one;
    // both count as nothing to choose.
    EXPECT_TRUE(list->currentItem() == nullptr || list->currentItem()->isHidden());
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "nothing to choose";
    // Return has left the dialog open, so it must be closed here for the click that opened it to
    // come back.
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  ClickItem(OpenPopup(*window, 2), QStringLiteral("mnSetIcon"));
  EXPECT_TRUE(answer.Answered());
  // Filtering and moving through the list must not count as a change to the marks.
  EXPECT_EQ(window->Edit().History().Stack().count(), 0);
}

// With a search shown, Ctrl+A takes every result, of whatever category; the
// marks moved stay among the results, still selected.
TEST_F(BulkEditTest, AllResultsOfASearchMoveAtOnce) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  DataTable& table = window->Project().CDMarks();
  const auto before = Marks(table);
  QTest::keyClick(&marks, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(&window->Find().Field(), "a");  // "A", and "D" by its description
  // Waits for the counter, as the search need not be finished when the key has been sent: 2 of the
  // 6 marks match.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Find().Count().text() == "2 of 6"; }));
  // Makes a row of the results current before Ctrl+A is sent to the grid, as the typing went to
  // the search field.
  Click(marks, 0, "name");
  QTest::keyClick(&marks, Qt::Key_A, Qt::ControlModifier);
  // The right click lands on row 1, inside the selection, so both results stay selected for the
  // menu.
  QMenu* sub = ClickItem(OpenPopup(*window, 1), QStringLiteral("mnMoveToCategory"));
  ASSERT_NE(sub, nullptr);
  ClickItem(*sub, QStringLiteral("Пустая"));
  QCoreApplication::processEvents();

  auto expected = before;
  expected[11]["categoryid"] = expected[14]["categoryid"] = "3";
  EXPECT_EQ(Differences(expected, Marks(table)), "");
  // Both marks are now in another category, yet the list keeps its two rows, since a search is not
  // bound to the category chosen.
  EXPECT_EQ(marks.Model().rowCount(), 2);
  EXPECT_EQ(SelectedIds(*window), (std::set<std::int64_t>{11, 14}));
  EXPECT_EQ(window->findChild<QAction*>("Undo1")->text(),
            QString::fromUtf8("Undo move of 2 marks to \"Пустая\""));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(&marks, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Differences(before, Marks(table)), "");
}

// The submenu lists the categories as the categories grid orders them.
TEST_F(BulkEditTest, TheCategorySubmenuFollowsTheCategoriesTable) {
  auto window = LoadedWindow();
  // The expected order is read from the grid as shown, so the test holds whatever the sample
  // categories are and however they are sorted.
  QStringList grid;
  for (int row = 0; row < window->GrCats().Model().rowCount(); ++row) {
    grid << Text(window->GrCats(), row, "name");
  }
  QMenu* sub = ClickItem(OpenPopup(*window, 0), QStringLiteral("mnMoveToCategory"));
  ASSERT_NE(sub, nullptr);
  QStringList listed;
  for (const QAction* action : sub->actions()) listed << action->text();
  EXPECT_EQ(listed, grid);
  // Nothing is chosen in this test, so the menus are closed by hand, the inner one first, and none
  // is left open at the end.
  sub->close();
  window->PopupMarks().close();
}

}  // namespace
}  // namespace waybook::test
