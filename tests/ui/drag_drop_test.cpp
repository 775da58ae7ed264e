// Dragging marks from a marks grid onto a category: the start of a drag
// by real mouse input, and drops as Qt delivers them to the categories grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "grid_window.h"

namespace waybook::test {
namespace {

// Checks both ends of a drag: mouse events on the marks grid show when one begins, and DropMarks
// hands the categories grid a point and an origin, a text of process id, colon and window. The
// origin decides the outcome: from the same window the selected marks move, from another window of
// this program they are copied, and an origin that names neither is refused. Because the marks
// dropped are those selected in the source grid, a test selects rows first. Results are read from
// FDragStart and FDropRow and from the change counts of the tables.
class DragDropTest : public GridWindowTest {
 protected:
  // The event names no button as its cause but the left one as held, which is how a move during a
  // drag looks. sendEvent returns after the grid has handled it, so a drag that begins here is
  // over by then.
  static void MoveWithLeftHeld(DataGrid& grid, const QPoint& to) {
    QMouseEvent move(QEvent::MouseMove, to, grid.viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
  }
  static void SelectRows(DataGrid& grid, const std::vector<int>& rows) {
    // The plain click drops the earlier selection and the Ctrl clicks add to it. The list must not
    // be empty.
    Click(grid, rows[0], "name");
    for (std::size_t i = 1; i < rows.size(); ++i) Click(grid, rows[i], "name", Qt::ControlModifier);
  }
  static std::vector<std::string> Names(DataTable& marks) {
    std::vector<std::string> names;
    for (int i = 0; i < marks.RecordCount(); ++i) {
      // Reads the records as the table presents them, so the names are those of the current
      // category, in its order.
      names.push_back(marks.DisplayText(marks.PresentedRecord(i), marks.Field("name")));
    }
    return names;
  }
  // The categories grid's row of a category, by name.
  static int CategoryRow(const DataGrid& cats, const char* utf8) {
    for (int row = 0; row < cats.Model().rowCount(); ++row) {
      if (Text(cats, row, "name") == QString::fromUtf8(utf8)) return row;
    }
    return -1;
  }
};

TEST_F(DragDropTest, ADragBeginsAfterMoreThan10PixelsWithTheEditorClosed) {
  // Each axis is measured by itself. (10, 10) is some 14 pixels away in a straight line and still
  // begins nothing, while (11, 0) does, and so does (-11, -3), because its sideways part exceeds
  // 10 in size.
  const struct {
    int dx, dy;
    bool begins;
  } cases[] = {{10, 10, false}, {-10, 0, false}, {11, 0, true}, {0, 11, true}, {-11, -3, true}};
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  for (const auto& c : cases) {
    const QPoint press = Cell(marks, 2, "name");
    QTest::mousePress(marks.viewport(), Qt::LeftButton, Qt::NoModifier, press);
    const QPoint to = press + QPoint(c.dx, c.dy);
    // On the offscreen platform, which has no drag and drop of its own, a
    // drag ends at once; on a display it runs until Escape cancels it.
    bool escaped = false;
    // Started before the move, because a drag on a display would hold up MoveWithLeftHeld and the
    // timer then has to fire inside it.
    QTimer::singleShot(100, &marks, [&] {
      QTest::keyClick(&marks, Qt::Key_Escape);
      escaped = true;
    });
    MoveWithLeftHeld(marks, to);
    // The timer writes to a local of this round, so the round may not end before it has fired.
    ASSERT_TRUE(QTest::qWaitFor([&] { return escaped; }));
    // A drag that began took the point it began at.
    EXPECT_EQ(window->DragDrop().FDragStart(), c.begins ? to : press) << c.dx << "," << c.dy;
    QTest::mouseRelease(marks.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(window->DragDrop().FDropRow(), -1);
  }
  // Not while a cell is edited.
  const QPoint press = Cell(marks, 1, "name");
  // The click leaves its own point as the start. The move of 30 pixels, far over the limit, would
  // replace that point if a drag began.
  QTest::mouseClick(marks.viewport(), Qt::LeftButton, Qt::NoModifier, press);
  QTest::keyClick(&marks, Qt::Key_F2);
  ASSERT_NE(Editor(marks), nullptr);
  MoveWithLeftHeld(marks, press + QPoint(30, 0));
  EXPECT_EQ(window->DragDrop().FDragStart(), press);
}

TEST_F(DragDropTest, DropsOutsideTheCellsOrFromElsewhereAreRefused) {
  auto window = LoadedWindow();
  DataGrid& cats = window->GrCats();
  const QPoint onCell = Cell(cats, 0, "name");
  const QPoint belowLast(onCell.x(), cats.visualRect(cats.Model().index(2, 1)).bottom() + 20);
  const QByteArray own = OriginOf(*window);
  // The foreign process differs from the real origin in the process id alone and keeps the window
  // part from the colon on; the next case keeps the id and names a window that does not exist.
  const struct {
    QPoint point;
    QByteArray origin;
    const char* what;
  } cases[] = {
      {belowLast, own, "below the last row"},
      {onCell,
       QByteArray::number(QCoreApplication::applicationPid() + 1) + own.mid(own.indexOf(':')),
       "another process"},
      {onCell, QByteArray::number(QCoreApplication::applicationPid()) + ":12345", "no such window"},
      {onCell, "garbage", "not an origin"},
  };
  // Without selected marks a drop would change nothing anyway, and the zero change count would
  // prove nothing.
  SelectRows(window->GRMarks(), {0, 1});
  for (const auto& c : cases) {
    EXPECT_FALSE(DropMarks(cats, c.point, c.origin)) << c.what;
    EXPECT_EQ(window->Project().CDMarks().ChangeCount(), 0) << c.what;
  }
  // Only the drag from this program was followed, until it left the grid.
  EXPECT_EQ(window->DragDrop().FDropRow(), -1);
}

TEST_F(DragDropTest, ThreeMarksMovedWithinAWindowLeaveTheViewForTheTargetCategory) {
  auto window = LoadedWindow();
  DataGrid& cats = window->GrCats();
  DataTable& marks = window->Project().CDMarks();
  SelectRows(window->GRMarks(), {0, 2, 4});
  const int target = CategoryRow(cats, "Броды");
  const int current = cats.currentIndex().row();
  ASSERT_TRUE(DropMarks(cats, Cell(cats, target, "name"), OriginOf(*window)));
  // FDropRow counts from one where the grid's model counts from zero, and holds -1 when there is
  // no drop row.
  EXPECT_EQ(window->DragDrop().FDropRow(), target + 1);
  // The drop leaves the current category alone, so the marks grid still shows the old one, now
  // without A, C and E.
  EXPECT_EQ(cats.currentIndex().row(), current);
  EXPECT_EQ(Names(marks), (std::vector<std::string>{"B", "D"}));
  EXPECT_EQ(marks.ChangeCount(), 3);
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
  Click(cats, target, "name");
  // F was in the target before; the moved marks follow it in their old order.
  EXPECT_EQ(Names(marks), (std::vector<std::string>{"F", "A", "C", "E"}));
}

TEST_F(DragDropTest, MarksDroppedOnTheirOwnCategoryStayInTheView) {
  auto window = LoadedWindow();
  DataGrid& cats = window->GrCats();
  SelectRows(window->GRMarks(), {1, 3});
  // Dropped on the id cell, so the row counts and not the name column.
  ASSERT_TRUE(DropMarks(cats, Cell(cats, cats.currentIndex().row(), "id"), OriginOf(*window)));
  EXPECT_EQ(Names(window->Project().CDMarks()),
            (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(window->GRMarks().SelectedBookmarks().size(), 2u);
}

TEST_F(DragDropTest, ThreeMarksDroppedFromAnotherWindowAreCopiedWithNewIds) {
  auto window = LoadedWindow();
  TfrmMain& second = SecondWindow(*window);
  DataTable& source = second.Project().CDMarks();
  ASSERT_EQ(source.RecordCount(), 3);
  // The whole source table is kept as text, so a change to a record outside the dropped three
  // would show too.
  const std::string sourceText = source.DataAsText();
  SelectRows(second.GRMarks(), {0, 1, 2});

  DataGrid& cats = window->GrCats();
  const int target = CategoryRow(cats, "Пустая");
  ASSERT_TRUE(DropMarks(cats, Cell(cats, target, "name"), OriginOf(second)));
  EXPECT_EQ(source.DataAsText(), sourceText);
  EXPECT_EQ(source.ChangeCount(), 0);

  DataTable& marks = window->Project().CDMarks();
  EXPECT_EQ(marks.ChangeCount(), 3);
  Click(cats, target, "name");
  ASSERT_EQ(Names(marks), (std::vector<std::string>{"X", "Y", "Z"}));
  const std::size_t fields = marks.FieldCount();
  for (int i = 0; i < 3; ++i) {
    const Record& copy = marks.PresentedRecord(i);
    const Record& original = source.PresentedRecord(i);
    // The copies get the ids 100, 101 and 102, in the order of the source.
    EXPECT_EQ(copy.Int(marks.Field("id")), 100 + i);
    EXPECT_EQ(copy.Int(marks.Field("categoryid")), 3);
    // Starts at 1 to pass over the id, which is meant to differ, as is the category skipped by
    // name below. Null and raw value are compared apart, so a null that arrived as an empty value
    // would be noticed.
    for (std::size_t f = 1; f < fields; ++f) {
      if (marks.FieldAt(f).name == "categoryid") continue;
      EXPECT_EQ(copy.IsNull(f), original.IsNull(f)) << marks.FieldAt(f).name;
      EXPECT_EQ(copy.Raw(f), original.Raw(f)) << marks.FieldAt(f).name;
    }
  }
}

}  // namespace
}  // namespace waybook::test
