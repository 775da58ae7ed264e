// The two grids of the real window driven by mouse and keys: drawing,
// record editing, deleting and the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <fstream>

#include "grid_window.h"
#include "ui/grid/grid_delegate.h"

namespace waybook::test {
namespace {

// Exercises the category and marks grids of a loaded window with mouse and key events, and checks
// the outcome in three places: pixels of a grabbed viewport, texts of the grid's model, and state
// of the marks table. The table checks tell an edit in progress from a posted one: Enter in a cell
// editor only fills the record, and leaving the row posts it as a pending change. Answers to
// questions, file names and error texts pass through the fixture's fake dialogs. The last tests
// cover the selection during a right click and export, and the import of files.
class GridEditingTest : public GridWindowTest {
 protected:
  // The colour a cell is filled with, read next to its left edge, where no
  // text is drawn.
  static QColor Fill(const QImage& shot, const DataGrid& grid, int row, const char* field) {
    // The rectangle is in viewport coordinates, so the shot must be a grab of the viewport and not
    // of the whole grid.
    const QRect cell = grid.visualRect(grid.Model().index(row, grid.Model().ColumnOf(field)));
    return shot.pixelColor(cell.left() + 1, cell.center().y());
  }
  // Samples half a row height in from the left edge, at mid height: in a row 20 pixels high that
  // is 10 pixels in, the middle of a square icon placed at the edge.
  static QColor IconPixel(const QImage& shot, const DataGrid& grid, int row) {
    const QRect cell = grid.visualRect(grid.Model().index(row, grid.Model().ColumnOf("picname")));
    return shot.pixelColor(cell.left() + cell.height() / 2, cell.center().y());
  }
  // Counts posted changes only; a record still being edited adds nothing.
  static int Changes(TfrmMain& window) { return window.Project().CDMarks().ChangeCount(); }
};

TEST_F(GridEditingTest, RowsAreBandedSelectedRowsHighlightedAndIconsDrawnAsTheyAre) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  ASSERT_EQ(marks.Model().rowCount(), 5);
  Click(marks, 2, "name");
  const QImage shot = marks.viewport()->grab().toImage();
  const QColor base = marks.palette().color(QPalette::Base);
  const QColor band(kBandColour);
  const QColor highlight = marks.palette().color(QPalette::Highlight);
  // Odd rows carry the band colour. Row 2 was clicked, so the highlight replaces the base colour
  // it would otherwise have.
  const QColor expected[] = {base, band, highlight, band, base};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(Fill(shot, marks, row, "descr"), expected[row]) << "row " << row;
  }
  // "spring.png" finds "Spring.PNG"; the icon keeps its colour when its row
  // is selected; a name without an icon is plain text from the left edge.
  EXPECT_EQ(IconPixel(shot, marks, 0), QColor(Qt::red));
  EXPECT_EQ(IconPixel(shot, marks, 2), QColor(Qt::red));
  // The band colour at the left edge shows that no icon was drawn for a name without a file.
  EXPECT_EQ(Fill(shot, marks, 1, "picname"), band);
  EXPECT_EQ(Text(marks, 1, "picname"), "nothing.png");
  // A check box cell without another colour has the button face.
  EXPECT_EQ(Fill(shot, marks, 0, "visible"), marks.palette().color(QPalette::Button));
}

TEST_F(GridEditingTest, ALongDescriptionShows1000CharactersInTheGridAndAllInTheMemo) {
  auto window = LoadedWindow();
  auto* memo = window->findChild<QPlainTextEdit*>("DBMemo1");
  Click(window->GRMarks(), 3, "name");
  // The stored text is 1000 times "a" followed by 500 times "b", so a cut at exactly 1000
  // characters leaves no "b" in the cell.
  EXPECT_EQ(Text(window->GRMarks(), 3, "descr"), QString(1000, 'a'));
  EXPECT_EQ(memo->toPlainText(), QString(1000, 'a') + QString(500, 'b'));
  // The column is addressed by number here, not by field name, so this check depends on the column
  // order.
  EXPECT_FALSE(window->GRMarks().Model().flags(window->GRMarks().Model().index(3, 2)) &
               Qt::ItemIsEditable);
}

TEST_F(GridEditingTest, AfterLoadAndACategoryChangeTheFirstMarkIsCurrent) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  // LoadedWindow() clicks a category but no mark, so the current row 0 comes from the window
  // itself.
  EXPECT_EQ(marks.currentIndex().row(), 0);
  EXPECT_EQ(marks.Model().headerData(0, Qt::Vertical).toString(), QString(QChar(0x25B8)));
  // Moves away from row 0 first; otherwise the check after the category change would pass even if
  // the position were never reset.
  Click(marks, 3, "name");
  Click(window->GrCats(), 0, "name");  // "Броды"
  EXPECT_EQ(marks.Model().rowCount(), 1);
  EXPECT_EQ(window->GrCats().currentIndex().row(), 0);
  EXPECT_EQ(marks.currentIndex().row(), 0);
  // The grid's current row and the table's record number, both counted from 0, have to agree.
  EXPECT_EQ(window->Project().CDMarks().RecNo(), 0);
}

TEST_F(GridEditingTest, EnterKeepsTheTextInTheRecordUntilARowChangePostsIt) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  // A click on the current cell opens its editor.
  Click(marks, 0, "name");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Editor(marks) != nullptr; }));
  TypeIntoEditor(marks, "Renamed");
  EXPECT_EQ(Editor(marks), nullptr);
  EXPECT_EQ(Text(marks, 0, "name"), "Renamed");
  // The text is in the record, which is still in edit state, and the change count stays at 0 until
  // the row is left.
  EXPECT_EQ(window->Project().CDMarks().State(), TableState::Edit);
  EXPECT_EQ(Changes(*window), 0);
  // Escape after Enter drops the edit.
  Key(marks, Qt::Key_Escape);
  EXPECT_EQ(Text(marks, 0, "name"), "A");
  EXPECT_EQ(Changes(*window), 0);

  // Typing opens the editor with what was typed; a row change posts.
  QTest::keyClicks(&marks, "7");
  // Typing opens the editor at once, so there is no wait here as there is after a click.
  ASSERT_NE(Editor(marks), nullptr);
  EXPECT_EQ(Editor(marks)->text(), "7");
  QTest::keyClick(Editor(marks), Qt::Key_Return);
  // The editor is closed by now, so Key() sends Down to the grid itself, and leaving the row posts
  // the record.
  Key(marks, Qt::Key_Down);
  EXPECT_EQ(Changes(*window), 1);
  EXPECT_FALSE(window->Project().CDMarks().ChangeCount() == 0);
  EXPECT_EQ(Text(marks, 0, "name"), "7");  // "7" sorts before "B"
  EXPECT_EQ(Text(marks, 1, "name"), "B");
  EXPECT_EQ(marks.currentIndex().row(), 1);
}

TEST_F(GridEditingTest, AValueTheFieldRefusesKeepsTheEditorOpenAndPostsNothing) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  Click(marks, 1, "scale1");
  Key(marks, Qt::Key_F2);
  // The helper ends with Enter, which makes the grid try to store "1x" in an integer field.
  TypeIntoEditor(marks, "1x");
  ASSERT_NE(Editor(marks), nullptr);
  EXPECT_EQ(Editor(marks)->text(), "1x");
  // The message may come only after the key event has been handled, so it is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.errors.size() == 1; }));
  EXPECT_TRUE(dialogs_.errors[0].contains("'1x' is not a valid integer value for field 'scale1'"))
      << dialogs_.errors[0].toStdString();
  // The refused value never reached the record, so the table has not even entered edit state.
  EXPECT_EQ(window->Project().CDMarks().State(), TableState::Browse);
  TypeIntoEditor(marks, "12");
  EXPECT_EQ(Editor(marks), nullptr);
  EXPECT_EQ(Text(marks, 1, "scale1"), "12");
  // "12" is accepted into the record, but the row has not been left, so nothing is posted yet.
  EXPECT_EQ(Changes(*window), 0);
}

TEST_F(GridEditingTest, InsertAndDownAddRecordsAndAnUnchangedNewRecordIsDroppedOnLeaving) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  DataTable& table = window->Project().CDMarks();
  Click(marks, 1, "name");
  Key(marks, Qt::Key_Insert);
  EXPECT_EQ(marks.Model().rowCount(), 6);
  // Insert puts the new row at the place of the current one, row 1, and moves the old row down.
  EXPECT_EQ(marks.Model().InsertRow(), 1);
  EXPECT_EQ(marks.currentIndex().row(), 1);
  EXPECT_EQ(marks.Model().headerData(1, Qt::Vertical).toString(), "*");
  // Taking the focus out of the grid counts as leaving the new record. Nothing was typed into it,
  // so it disappears and the row count returns from 6 to 5.
  window->findChild<QPlainTextEdit*>("DBMemo1")->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks.Model().rowCount() == 5; }));
  EXPECT_EQ(table.ChangeCount(), 0);

  // Down from the last row appends; a typed name is posted by the next row
  // change, with the category's id and the next automatic id.
  marks.setFocus();
  Click(marks, 4, "name");
  Key(marks, Qt::Key_Down);
  ASSERT_EQ(marks.Model().InsertRow(), 5);
  Key(marks, Qt::Key_Down);  // nothing more while the new row is empty
  EXPECT_EQ(marks.Model().rowCount(), 6);
  QTest::keyClicks(&marks, "Z");
  QTest::keyClick(Editor(marks), Qt::Key_Return);
  // Leaving the row upwards posts the record, which then moves from row 5 to row 0 by the sort
  // order.
  Key(marks, Qt::Key_Up);
  EXPECT_EQ(table.ChangeCount(), 1);
  EXPECT_EQ(marks.Model().rowCount(), 6);
  // Puts the table on the record shown in row 0, so that the following reads do not depend on
  // which record Up made current.
  ASSERT_TRUE(table.GotoBookmark(marks.Model().BookmarkAt(0)));
  EXPECT_EQ(table.AsString(table.Field("name")), "Z");  // scale1 empty sorts first
  EXPECT_EQ(table.AsInteger(table.Field("categoryid")), 1);
  // The highest id among the fixture's marks is 21, so the new id is not simply the highest one
  // plus one.
  EXPECT_EQ(table.AsInteger(table.Field("id")), 100);
}

TEST_F(GridEditingTest, CtrlDeleteAsksAndDeletesTheSelectedRowsOrTheCurrentOne) {
  const struct {
    std::vector<int> selected;  // clicked, then Ctrl+clicked
    bool answer;
    const char* question;
    std::vector<QString> left;
  } cases[] = {
      {{1}, false, "Delete record?", {"A", "B", "C", "D", "E"}},
      {{1}, true, "Delete record?", {"A", "C", "D", "E"}},
      {{0, 2, 4}, false, "Delete all selected records?", {"A", "B", "C", "D", "E"}},
      {{0, 2, 4}, true, "Delete all selected records?", {"B", "D"}},
  };
  for (const auto& c : cases) {
    // Each case starts from a new window on the same files. The deletion in the second case is not
    // written to them, as the third expects all five marks again.
    auto window = LoadedWindow();
    DataGrid& marks = window->GRMarks();
    // The fake dialogs are shared by all cases, so old questions are removed before the list is
    // compared as a whole.
    dialogs_.confirmations.clear();
    dialogs_.confirmAnswer = c.answer;
    Click(marks, c.selected[0], "name");
    for (std::size_t i = 1; i < c.selected.size(); ++i) {
      Click(marks, c.selected[i], "name", Qt::ControlModifier);
    }
    Key(marks, Qt::Key_Delete, Qt::ControlModifier);
    // Exactly one question is asked, however many rows are selected, and its wording depends on
    // whether there are several.
    EXPECT_EQ(dialogs_.confirmations, QStringList{c.question});
    std::vector<QString> left;
    for (int row = 0; row < marks.Model().rowCount(); ++row)
      left.push_back(Text(marks, row, "name"));
    EXPECT_EQ(left, c.left) << c.question << " " << c.answer;
    // Only a confirmed deletion leaves unsaved changes, so the expected value equals the answer.
    EXPECT_EQ(window->Project().HasUnsavedChanges(), c.answer);
  }
}

TEST_F(GridEditingTest, ARightClickKeepsTheSelectionForSelectedExports) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  Click(marks, 3, "name");
  Click(marks, 0, "name");
  EXPECT_EQ(marks.SelectedBookmarks().size(), 1u);  // a click selects only its row
  Click(marks, 2, "name", Qt::ControlModifier);
  Click(marks, 4, "name", Qt::ControlModifier);
  const auto selected = marks.SelectedBookmarks();
  // Rows 0, 2 and 4 are selected now, which are the marks "A", "C" and "E".
  ASSERT_EQ(selected.size(), 3u);
  const std::filesystem::path file = projectDir_ / "selected.wpt";
  dialogs_.saveFileName = QString::fromStdString(file.string());
  // Row 1 lies outside the selection and row 2 inside it; a right click on either must leave the
  // selection alone.
  for (int row : {1, 2}) {
    Click(marks, row, "name", Qt::NoModifier, Qt::RightButton);
    // The platform follows a right click with a context menu event.
    const QPoint at = Cell(marks, row, "name");
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, marks.viewport()->mapToGlobal(at));
    QApplication::sendEvent(marks.viewport(), &menu);
    // The right click does move the current record, independently of the selection.
    EXPECT_EQ(window->Project().CDMarks().RecNo(), row);
    EXPECT_EQ(marks.SelectedBookmarks(), selected);
    ASSERT_TRUE(window->PopupMarks().isVisible());
    window->PopupMarks().hide();
    window->findChild<QAction*>("mnSaveSelectedToWpt")->trigger();
    const std::string text = ReadFile(file);
    // The commas around each name make it match a whole field, not a letter inside some other
    // text.
    for (const char* name : {",A,", ",C,", ",E,"}) {
      EXPECT_NE(text.find(name), std::string::npos) << name << " after row " << row;
    }
    EXPECT_EQ(text.find(",B,"), std::string::npos);
    EXPECT_EQ(marks.SelectedBookmarks(), selected);
  }
  // Another category clears the selection.
  Click(window->GrCats(), 0, "name");
  EXPECT_TRUE(marks.SelectedBookmarks().empty());
}

// "Import" adds the marks of the chosen files to the current category as
// pending changes and reports the count; a file it cannot read changes nothing.
TEST_F(GridEditingTest, ImportAddsTheMarksOfFilesToTheCurrentCategory) {
  auto window = LoadedWindow();
  const std::filesystem::path gpx = projectDir_ / "shared.gpx";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the import reads it. It holds one waypoint and one track, which makes two marks.
  std::ofstream(gpx) << R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="59.5" lon="30.25"><name>Родник</name><desc>cold</desc></wpt>
  <trk><name>Тропа</name><trkseg><trkpt lat="59.5" lon="30.25"/><trkpt lat="59.6" lon="30.3"/></trkseg></trk>
</gpx>)";
  const std::filesystem::path broken = projectDir_ / "broken.gpx";
  std::ofstream(broken) << "<gpx><wpt lat=";
  DataTable& marks = window->Project().CDMarks();

  // The unreadable file goes first, while the change count is still 0, so any mark taken from it
  // would show.
  dialogs_.importFiles = {QString::fromStdString(broken.string())};
  window->findChild<QAction*>("Import1")->trigger();
  ASSERT_EQ(dialogs_.errors.size(), 1);
  EXPECT_TRUE(dialogs_.errors[0].contains("broken.gpx")) << dialogs_.errors[0].toStdString();
  EXPECT_EQ(marks.ChangeCount(), 0);

  dialogs_.importFiles = {QString::fromStdString(gpx.string())};
  window->findChild<QAction*>("Import1")->trigger();
  // The whole list is compared, so the failed import before must not have reported a count of its
  // own.
  EXPECT_EQ(dialogs_.messages, QStringList{"Imported 2 marks from 1 files into \"Родники\""});
  EXPECT_EQ(marks.ChangeCount(), 2);
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
  std::vector<QString> names;
  for (int row = 0; row < window->GRMarks().Model().rowCount(); ++row) {
    names.push_back(Text(window->GRMarks(), row, "name"));
  }
  // The imported marks stand ahead of the existing five, the waypoint before the track.
  EXPECT_EQ(names, (std::vector<QString>{"Родник", "Тропа", "A", "B", "C", "D", "E"}));
}

}  // namespace
}  // namespace waybook::test
