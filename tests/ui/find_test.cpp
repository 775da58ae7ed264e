// Finding marks across categories in the window: Ctrl+F, typing, the count,
// the category column, Enter and a double click to a result, Escape back.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "grid_window.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/table_text.h"

namespace waybook::test {
namespace {

// Drives the search for marks through the real window. A test loads a window, opens the search,
// and Search() types a query and waits for the count label. While a query is active, the marks
// grid shows results from the whole project with a category column in front. The tests then leave
// the search by Enter, a double click, Escape or a load, and check which category and mark are
// current in the project's tables as well as what the grid shows.
class FindTest : public GridWindowTest {
 protected:
  // Types into the search field and waits until the search is done.
  static void Search(TfrmMain& window, const char* text) {
    QLineEdit& field = window.Find().Field();
    // Clearing the field first lets one test search several times, as "f" and then "A" would
    // otherwise add up to "fA".
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
    QLabel& count = window.Find().Count();
    // A label that is empty or holds an ellipsis (U+2026) counts as a search still running. The
    // assertion returns from this helper only, so the calling test goes on after a timeout.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !count.text().isEmpty() && !count.text().contains(QChar(0x2026)); }));
  }
  // Reads the table's current record, so a test sees where the project stands and not merely which
  // row the grid highlights.
  static QString CurrentCategory(TfrmMain& window) {
    const DataTable& cats = window.Project().CDCats();
    return FromTableText(cats.AsString(cats.Field("name")));
  }
  static QString CurrentMark(TfrmMain& window) {
    const DataTable& marks = window.Project().CDMarks();
    return FromTableText(marks.AsString(marks.Field("name")));
  }
  static int CategoryColumn(TfrmMain& window) {
    return window.GRMarks().Model().ColumnOf(kCategoryColumn);
  }
};

TEST_F(FindTest, ResultsOfAllCategoriesAndEnterGoesToOne) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  Click(marks, 1, "name");  // "B" in "Родники"
  EXPECT_TRUE(window->Find().isHidden());
  QTest::keyClick(&marks, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(window->Find().isVisible());
  EXPECT_EQ(window->Find().Field().accessibleName(), "Find");
  EXPECT_TRUE(window->Find().Field().hasFocus());
  // Opening the search changes nothing in the grid yet; the category column appears only once
  // there is a query.
  EXPECT_TRUE(marks.isColumnHidden(CategoryColumn(*window)));

  Search(*window, "f");
  // The total is taken over the whole project: five marks in "Родники", one in "Броды" and none in
  // the third category. The lower case "f" finds "F", so case is ignored.
  EXPECT_EQ(window->Find().Count().text(), "1 of 6");
  ASSERT_EQ(marks.Model().rowCount(), 1);
  EXPECT_EQ(Text(marks, 0, "name"), "F");
  EXPECT_FALSE(marks.isColumnHidden(CategoryColumn(*window)));
  // The model's column number says nothing about the place on screen, so the header is asked for
  // the visual position.
  EXPECT_EQ(marks.horizontalHeader()->visualIndex(CategoryColumn(*window)), 0);
  EXPECT_EQ(marks.Model().index(0, CategoryColumn(*window)).data().toString(), "Броды");
  QCoreApplication::processEvents();
  window->grab().save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/find_window.png"));

  Search(*window, "A");  // "A", and "D" whose description holds "aaa..."
  EXPECT_EQ(window->Find().Count().text(), "2 of 6");
  Click(marks, 1, "name");
  EXPECT_EQ(CurrentMark(*window), "D");
  // Ctrl+A selects every result.
  QTest::keyClick(&marks, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(marks.SelectedBookmarks().size(), 2u);

  // Enter goes to the current result, here the second one, "D", and not to the first in the list.
  QTest::keyClick(&window->Find().Field(), Qt::Key_Return);
  EXPECT_TRUE(window->Find().isHidden());
  EXPECT_EQ(CurrentCategory(*window), "Родники");
  EXPECT_EQ(CurrentMark(*window), "D");
  // The grid is back to all five marks of the category instead of the two results.
  EXPECT_EQ(marks.Model().rowCount(), 5);
  EXPECT_TRUE(marks.isColumnHidden(CategoryColumn(*window)));
}

TEST_F(FindTest, EscapeGoesBackAndADoubleClickGoesToTheResult) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  Click(marks, 2, "name");  // "C"
  // The action opens the same search as Ctrl+F.
  window->findChild<QAction*>("Find1")->trigger();
  Search(*window, "f");
  QTest::keyClick(&window->Find().Field(), Qt::Key_Escape);
  EXPECT_TRUE(window->Find().isHidden());
  // "C" was current before the search, so Escape has to restore both the category and the mark,
  // although the only result lies in "Броды".
  EXPECT_EQ(CurrentCategory(*window), "Родники");
  EXPECT_EQ(CurrentMark(*window), "C");

  QTest::keyClick(&marks, Qt::Key_F, Qt::ControlModifier);
  Search(*window, "f");
  // Through the window, as the platform delivers a double click.
  QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                     marks.viewport()->mapTo(window.get(), Cell(marks, 0, "name")));
  EXPECT_TRUE(window->Find().isHidden());
  EXPECT_EQ(CurrentCategory(*window), "Броды");
  EXPECT_EQ(CurrentMark(*window), "F");
}

TEST_F(FindTest, AResultIsEditedInTheGridAndEscapeFirstDropsTheEdit) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  QTest::keyClick(&marks, Qt::Key_F, Qt::ControlModifier);
  Search(*window, "f");
  // The first click makes the cell current and the second opens its editor, which may take a
  // moment to appear. TypeIntoEditor() ends with Enter, so the new name is then in the record but
  // not yet posted.
  const auto renameFirst = [&](const char* name) {
    Click(marks, 0, "name");
    Click(marks, 0, "name");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Editor(marks) != nullptr; }));
    TypeIntoEditor(marks, name);
  };
  renameFirst("Ford");
  QTest::keyClick(&marks, Qt::Key_Escape);  // drops the record's edit, not the search
  EXPECT_TRUE(window->Find().isVisible());
  EXPECT_EQ(Text(marks, 0, "name"), "F");

  renameFirst("Ford");
  // Going to the result with the edit still pending must keep it: the mark arrives as "Ford" and
  // the project counts as changed.
  QTest::keyClick(&window->Find().Field(), Qt::Key_Return);
  EXPECT_EQ(CurrentCategory(*window), "Броды");
  EXPECT_EQ(CurrentMark(*window), "Ford");
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
}

TEST_F(FindTest, LoadEndsASearch) {
  auto window = LoadedWindow();
  QTest::keyClick(&window->GRMarks(), Qt::Key_F, Qt::ControlModifier);
  Search(*window, "f");
  window->findChild<QAction*>("Load1")->trigger();
  EXPECT_TRUE(window->Find().isHidden());
  // The search state is checked apart from the panel's visibility, since a hidden panel alone
  // would not show that the search has ended.
  EXPECT_FALSE(window->Find().Searching());
  EXPECT_TRUE(window->GRMarks().isColumnHidden(CategoryColumn(*window)));
}

}  // namespace
}  // namespace waybook::test
