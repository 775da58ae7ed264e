// The item models over the tables, the grids bound to them and the
// description memo: what they show, and edits reaching the tables.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <string>

#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/description_memo.h"
#include "ui/grid/table_model.h"
#include "ui/grid/table_text.h"
#include "ui/start/design_scale.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

using Tester = QAbstractItemModelTester;

// Two tables are opened from sample packets, and the marks table shows the marks of the category
// under the cursor of cats_. A test therefore picks its marks by moving the categories cursor, and
// the row counts of marksModel_ follow.
class TableModelTest : public ::testing::Test {
 protected:
  // The categories table is configured first because the marks table is configured against it.
  // Both are open before the models are made, so every test starts on the first category with one
  // mark shown.
  TableModelTest() {
    ConfigureCategoriesTable(cats_);
    ConfigureMarksTable(marks_, cats_);
    cats_.Open(CategoriesPacket(SampleCategories(), 10));
    marks_.Open(MarksPacket(SampleMarks(), 100));
    catsModel_ = std::make_unique<TableModel>(cats_, CategoryGridColumns());
    marksModel_ = std::make_unique<TableModel>(marks_, MarkGridColumns());
    for (TableModel* model : {catsModel_.get(), marksModel_.get()}) {
      // The tester watches each model for breaches of the item model rules, such as wrong indexes
      // or unpaired begin and end signals. In Fatal mode a breach ends the whole test program
      // instead of failing one expectation.
      testers_.push_back(std::make_unique<Tester>(model, Tester::FailureReportingMode::Fatal));
      // Both models report into the same list, so a test that counts messages clears it first.
      model->SetErrorSink([this](const QString& message) { errors_ << message; });
    }
  }

  // The column is looked up by field name, which keeps the tests independent of the column order.
  // An invalid value also turns into an empty string, so "" does not tell an empty text from no
  // data.
  QString Cell(const TableModel& model, int row, const char* field,
               int role = Qt::DisplayRole) const {
    return model.data(model.index(row, model.ColumnOf(field)), role).toString();
  }
  // Moves the categories table to the category of that name.
  void ShowCategory(const char* utf8Name) {
    for (int row = 0; row < catsModel_->rowCount(); ++row) {
      if (Cell(*catsModel_, row, "name") == QString::fromUtf8(utf8Name)) {
        // Moving the cursor of the categories also changes the marks shown. A failed assertion
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(catsModel_->MoveCursor(row));
        return;
      }
    }
    FAIL() << "no category " << utf8Name;
  }

  // Members are destroyed in reverse order: the testers go before the models they watch, and the
  // models before the tables they read. Keep the tables first when adding members.
  DataTable cats_{"CDCats"};
  DataTable marks_{"CDMarks"};
  std::unique_ptr<TableModel> catsModel_;
  std::unique_ptr<TableModel> marksModel_;
  std::vector<std::unique_ptr<Tester>> testers_;
  QStringList errors_;
};

TEST_F(TableModelTest, ShowsThePresentedRecordsWithFieldNamesAsTitles) {
  ASSERT_EQ(catsModel_->rowCount(), 3);
  const QStringList names{Cell(*catsModel_, 0, "name"), Cell(*catsModel_, 1, "name"),
                          Cell(*catsModel_, 2, "name")};
  EXPECT_EQ(names, QStringList({"Броды", "Родники", "Скрытые"}));
  EXPECT_EQ(catsModel_->headerData(1, Qt::Horizontal).toString(), "name");
  EXPECT_EQ(marksModel_->headerData(13, Qt::Horizontal).toString(), "picname");
  // The indicator column marks the current row only.
  EXPECT_EQ(catsModel_->headerData(0, Qt::Vertical).toString(), QString(QChar(0x25B8)));
  EXPECT_EQ(catsModel_->headerData(1, Qt::Vertical).toString(), "");
  // A boolean field is shown as a check box. Its state comes through CheckStateRole and its
  // display text is empty, so no word stands beside the box, while EditRole still gives the stored
  // "True". A text cell has no check state at all, not an unchecked one.
  EXPECT_EQ(catsModel_->data(catsModel_->index(2, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(catsModel_->data(catsModel_->index(1, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_FALSE(catsModel_->data(catsModel_->index(1, 1), Qt::CheckStateRole).isValid());
  EXPECT_EQ(Cell(*catsModel_, 1, "visible"), "");
  EXPECT_EQ(Cell(*catsModel_, 1, "visible", Qt::EditRole), "True");

  // The marks of the first category in the order "categoryid;scale1;name".
  ASSERT_EQ(marksModel_->rowCount(), 1);
  EXPECT_EQ(Cell(*marksModel_, 0, "name"), "Брод у моста");
  ShowCategory("Родники");
  ASSERT_EQ(marksModel_->rowCount(), 3);
  EXPECT_EQ(Cell(*marksModel_, 0, "name"), "Spring");
  EXPECT_EQ(Cell(*marksModel_, 1, "name"), "Исток");
  // The grid's text keeps the stored CR LF; only the memo turns line breaks into newlines.
  EXPECT_EQ(Cell(*marksModel_, 2, "descr"), "Холодная вода\r\nвсегда");
  EXPECT_EQ(Cell(*marksModel_, 2, "scale1"), "5");
}

TEST_F(TableModelTest, ADescriptionCellShowsItsFirst1000Characters) {
  // The first text changes from a to b exactly at the limit, so a cut one character late would
  // show a b and an early one would be too short. The second, with 999 characters, lies just below
  // the limit and comes whole.
  marks_.Open(MarksPacket({{11, "long", 2, 0, std::string(1000, 'a') + std::string(500, 'b')},
                           {12, "short", 2, 1, std::string(999, 'c')}},
                          100));
  // The edit text is cut as well. Writing it back from a cell would lose everything after
  // character 1000, which is why the cell has to stay read-only and the memo does the editing.
  for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
    EXPECT_EQ(Cell(*marksModel_, 0, "descr", role), QString(1000, 'a'));
    EXPECT_EQ(Cell(*marksModel_, 1, "descr", role), QString(999, 'c'));
  }
  // AsString reads the current record, so the cursor goes to the long mark first. All 1500
  // characters are still there: the cut is made in the model and not in the table.
  marks_.First();
  EXPECT_EQ(marks_.AsString(marks_.Field("descr")).size(), 1500u);
}

TEST_F(TableModelTest, OnlyShownTextAndNumberCellsAreEditable) {
  const struct {
    TableModel* model;
    const char* field;
    bool editable;
  } cases[] = {
      {catsModel_.get(), "id", false},          {catsModel_.get(), "name", true},
      {catsModel_.get(), "visible", true},      {catsModel_.get(), "AfterScale", true},
      {marksModel_.get(), "id", false},         {marksModel_.get(), "name", true},
      {marksModel_.get(), "descr", false},      {marksModel_.get(), "scale2", true},
      {marksModel_.get(), "lonlatarr", false},  {marksModel_.get(), "picname", true},
      {marksModel_.get(), "categoryid", false},
  };
  for (const auto& c : cases) {
    const Qt::ItemFlags flags = c.model->flags(c.model->index(0, c.model->ColumnOf(c.field)));
    EXPECT_EQ(bool(flags & Qt::ItemIsEditable), c.editable) << c.field;
    // Read-only cells must stay selectable, since selecting a row takes in its cells too.
    EXPECT_TRUE(flags & Qt::ItemIsSelectable) << c.field;
  }
}

TEST_F(TableModelTest, AnEditShowsAtOnceAndCountsOnceTheRecordIsPosted) {
  const struct {
    const char* field;
    QVariant value;
    std::string stored;
  } cases[] = {
      {"name", QString("Брод выше моста"), Cp("Брод выше моста")},
      {"scale1", QString("12"), "12"},
      {"visible", QString("False"), "False"},
      {"picname", QString("Ford.png"), "Ford.png"},
      {"scale2", QString(""), ""},
  };
  // Counts the posted edits: it goes from 0 to 5 over the five cases, and the cancelled edit at
  // the end must leave it at 5.
  int changes = 0;
  for (const auto& c : cases) {
    // A new spy for each case, so that a signal from an earlier case cannot satisfy the check.
    QSignalSpy changed(marksModel_.get(), &QAbstractItemModel::dataChanged);
    // Row 0 stays the right row throughout: name and scale1 are part of the sort order, but this
    // category has a single mark, which has nowhere to move.
    const QModelIndex cell = marksModel_->index(0, marksModel_->ColumnOf(c.field));
    ASSERT_TRUE(marksModel_->setData(cell, c.value)) << c.field;
    EXPECT_EQ(marks_.State(), TableState::Edit);
    // The value is already visible but still belongs to an open edit, so the count has not moved
    // yet.
    EXPECT_EQ(marks_.ChangeCount(), changes) << c.field;
    EXPECT_EQ(ToTableText(marksModel_->data(cell, Qt::EditRole).toString()), c.stored);
    // While the record is being edited, the indicator column shows "I" in place of the triangle.
    EXPECT_EQ(marksModel_->headerData(0, Qt::Vertical).toString(), "I");
    EXPECT_FALSE(changed.isEmpty()) << c.field;
    ASSERT_TRUE(marksModel_->PostRecord());
    EXPECT_EQ(marks_.ChangeCount(), ++changes) << c.field;
    EXPECT_EQ(marks_.State(), TableState::Browse);
    EXPECT_EQ(marks_.AsString(marks_.Field(c.field)), c.stored) << c.field;
  }
  // A cancelled edit shows the stored value again and counts nothing.
  const QModelIndex name = marksModel_->index(0, marksModel_->ColumnOf("name"));
  ASSERT_TRUE(marksModel_->setData(name, QString("Брод")));
  marksModel_->CancelRecord();
  EXPECT_EQ(marksModel_->data(name).toString(), "Брод выше моста");
  EXPECT_EQ(marks_.ChangeCount(), changes);
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(TableModelTest, ARefusedValueIsReportedAndLeavesTheTableUnchanged) {
  const struct {
    const char* field;
    const char* value;
    const char* message;
  } cases[] = {
      {"scale1", "abc", "'abc' is not a valid integer value for field 'scale1'"},
      {"visible", "perhaps", "'perhaps' is not a valid boolean value for field 'visible'"},
  };
  for (const auto& c : cases) {
    errors_.clear();
    const QModelIndex cell = marksModel_->index(0, marksModel_->ColumnOf(c.field));
    // The text is checked when it is set, before any post, so the caller learns of the refusal
    // from the result and the user from the error sink.
    EXPECT_FALSE(marksModel_->setData(cell, QString(c.value)));
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains(c.message)) << errors_[0].toStdString();
    EXPECT_EQ(marks_.ChangeCount(), 0);
    // A refusal must not leave an edit open, or the next cursor move would have a record to post
    // that the user never changed.
    EXPECT_EQ(marks_.State(), TableState::Browse);
  }
}

TEST_F(TableModelTest, ARenamedCategoryMovesInTheOrderAndTheCursorFollowsIt) {
  QSignalSpy moved(catsModel_.get(), &TableModel::CursorMoved);
  // "Броды" in row 0 becomes "Яры", which sorts after "Скрытые", so once posted the record stands
  // in row 2 and the other two move up by one.
  ASSERT_TRUE(catsModel_->setData(catsModel_->index(0, 1), QString("Яры")));
  ASSERT_TRUE(catsModel_->PostRecord());
  EXPECT_EQ(Cell(*catsModel_, 2, "name"), "Яры");
  EXPECT_EQ(Cell(*catsModel_, 0, "name"), "Родники");
  ASSERT_FALSE(moved.isEmpty());
  // Only the last signal counts, because the cursor may report other rows while the record is
  // moving.
  EXPECT_EQ(moved.last().at(0).toInt(), 2);
  EXPECT_EQ(cats_.RecNo(), 2);
  // The marks still show the renamed category's mark.
  ASSERT_EQ(marksModel_->rowCount(), 1);
  EXPECT_EQ(Cell(*marksModel_, 0, "name"), "Брод у моста");
}

TEST_F(TableModelTest, AnotherCategoryResetsTheMarksAndAClosedTableShowsNothing) {
  QSignalSpy reset(marksModel_.get(), &QAbstractItemModel::modelReset);
  ShowCategory("Родники");
  // ShowCategory passes over row 0 without moving and then moves once, so the marks must reset
  // exactly once.
  EXPECT_EQ(reset.size(), 1);
  EXPECT_EQ(marksModel_->rowCount(), 3);
  // The marks table is still open here, but without a current category it has no marks to show.
  cats_.Close();
  EXPECT_EQ(catsModel_->rowCount(), 0);
  EXPECT_EQ(marksModel_->rowCount(), 0);
  marks_.Close();
  EXPECT_EQ(marksModel_->rowCount(), 0);
  EXPECT_FALSE(catsModel_->MoveCursor(0));
}

TEST_F(TableModelTest, AnIconCellShowsTheIconFoundForItsText) {
  QImage icon(4, 4, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  std::string asked;
  // The lookup returns null for a text that has no icon. It holds references to icon and asked, so
  // the cells are read only while this test runs.
  marksModel_->SetIconLookup("picname", [&](std::string_view name) -> const QImage* {
    asked = std::string(name);
    return name == "Spring.PNG" ? &icon : nullptr;
  });
  ShowCategory("Родники");
  const int column = marksModel_->ColumnOf("picname");
  EXPECT_EQ(marksModel_->data(marksModel_->index(1, column), Qt::DecorationRole).value<QImage>(),
            icon);
  // The lookup gets the text as stored, with its letter case unchanged.
  EXPECT_EQ(asked, "Spring.PNG");
  EXPECT_FALSE(marksModel_->data(marksModel_->index(0, column), Qt::DecorationRole).isValid());
  // Column 1 is the name, for which no lookup was set.
  EXPECT_FALSE(marksModel_->data(marksModel_->index(1, 1), Qt::DecorationRole).isValid());
}

class DataGridTest : public TableModelTest {
 protected:
  // The base class has made the models by the time the grids are bound to them. The second
  // argument makes the marks grid multi-select; the categories grid is not.
  DataGridTest() : catsGrid_(*catsModel_, false), marksGrid_(*marksModel_, true) {}
  DataGrid catsGrid_;
  DataGrid marksGrid_;
};

TEST_F(DataGridTest, ColumnsKeepWidthAndHiddenStateWhenTheRecordsChange) {
  const double scale = marksGrid_.WidthScale();
  EXPECT_EQ(scale, DesignScale(marksGrid_.font()));
  // A width set by hand is in plain pixels and not scaled, so the loop below leaves column 1 out
  // and it is checked on its own. ShowCategory then resets the marks model, which must not undo
  // the widths or the hidden columns.
  marksGrid_.setColumnWidth(1, 150);
  ShowCategory("Родники");
  const auto columns = MarkGridColumns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    EXPECT_EQ(marksGrid_.isColumnHidden(int(c)), !columns[c].shown) << columns[c].field;
    if (columns[c].shown && c != 1) {
      EXPECT_EQ(marksGrid_.columnWidth(int(c)), ScaledWidth(columns[c].width, scale))
          << columns[c].field;
    }
  }
  EXPECT_EQ(marksGrid_.columnWidth(1), 150);
  EXPECT_EQ(catsGrid_.columnWidth(0), ScaledWidth(32, scale));
  EXPECT_EQ(catsGrid_.columnWidth(1), ScaledWidth(200, scale));
}

// Hovering a column title tells the field's name and what it means; the
// titles themselves stay the field names.
TEST_F(DataGridTest, AColumnTitlesTooltipTellsWhatItsFieldMeans) {
  marksGrid_.resize(800, 300);
  marksGrid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&marksGrid_));
  QHeaderView* header = marksGrid_.horizontalHeader();
  const int name = marksModel_->ColumnOf("name");
  // The middle of the title, in the coordinates of the header's viewport. The grid must be shown
  // first so that the header has its final layout.
  const QPoint title(header->sectionViewportPosition(name) + header->sectionSize(name) / 2,
                     header->height() / 2);
  QHelpEvent hover(QEvent::ToolTip, title, header->viewport()->mapToGlobal(title));
  // Sending the event directly avoids the hover delay and any dependence on where the mouse is.
  QApplication::sendEvent(header->viewport(), &hover);
  EXPECT_EQ(QToolTip::text(),
            QStringLiteral("name: Name of the mark (label, placemark or waypoint name)"));
  EXPECT_EQ(marksModel_->headerData(name, Qt::Horizontal).toString(), "name");
  for (int c = 0; c < catsModel_->columnCount(); ++c) {
    EXPECT_FALSE(catsModel_->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty())
        << c;
  }
  QToolTip::hideText();
}

TEST_F(DataGridTest, TheCurrentRowAndTheTableCursorFollowEachOther) {
  // From grid to table: the new current row moves the table's cursor, which in turn brings up the
  // three marks of that category with the first of them current.
  catsGrid_.setCurrentIndex(catsModel_->index(1, 1));
  EXPECT_EQ(cats_.RecNo(), 1);
  EXPECT_EQ(marksModel_->rowCount(), 3);
  EXPECT_EQ(marksGrid_.currentIndex().row(), 0);

  // From table to grid: the cursor is moved in the table, and the grid's current row has to
  // follow.
  marks_.Last();
  EXPECT_EQ(marksGrid_.currentIndex().row(), 2);
  cats_.First();
  EXPECT_EQ(catsGrid_.currentIndex().row(), 0);
  EXPECT_TRUE(catsGrid_.selectionModel()->isRowSelected(0));
}

TEST_F(DataGridTest, SelectedRowsGiveTheirRecordsInRowOrder) {
  ShowCategory("Родники");
  auto* selection = marksGrid_.selectionModel();
  const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
  // The rows are selected in the order 2, 0, so getting 0 before 2 shows that the result follows
  // the rows and not the order of selection.
  selection->select(marksModel_->index(2, 1), rows);
  selection->select(marksModel_->index(0, 1), rows);
  const auto bookmarks = marksGrid_.SelectedBookmarks();
  ASSERT_EQ(bookmarks.size(), 2u);
  EXPECT_EQ(bookmarks[0], marks_.PresentedBookmark(0));
  EXPECT_EQ(bookmarks[1], marks_.PresentedBookmark(2));
  // Moving the cursor keeps the selection of a multi-select grid.
  marks_.SetRecNo(1);
  EXPECT_EQ(marksGrid_.SelectedBookmarks().size(), 2u);
}

TEST_F(DataGridTest, TheMemoEditsTheWholeDescriptionOfTheCurrentMark) {
  // The memo is bound to the table itself and not to the model, so the limit of 1000 characters
  // does not apply to it.
  DescriptionMemo memo(marks_, "descr");
  ShowCategory("Родники");
  EXPECT_EQ(memo.toPlainText(), "");
  EXPECT_FALSE(memo.isReadOnly());
  marksGrid_.setCurrentIndex(marksModel_->index(2, 1));
  EXPECT_EQ(memo.toPlainText(), "Холодная вода\nвсегда");

  memo.moveCursor(QTextCursor::End);
  // Keys and an inserted text are two separate ways into the memo; both must open an edit of the
  // record without posting it.
  QTest::keyClicks(&memo, " in");
  memo.insertPlainText(" летом");  // as a paste
  EXPECT_EQ(marks_.State(), TableState::Edit);
  EXPECT_EQ(marks_.ChangeCount(), 0);  // typed, not yet posted
  // Moving to another row posts the open edit, so a typed description is kept without a separate
  // step.
  marksGrid_.setCurrentIndex(marksModel_->index(0, 1));
  EXPECT_EQ(marks_.ChangeCount(), 1);
  EXPECT_EQ(memo.toPlainText(), "");
  marks_.SetRecNo(2);
  // The stored text is in the table's encoding, and its line break is CR LF again although the
  // memo held a plain newline.
  EXPECT_EQ(marks_.AsString(marks_.Field("descr")), Cp("Холодная вода\r\nвсегда in летом"));

  marks_.Open(MarksPacket({{11, "long", 1, 0, std::string(1500, 'x')}}, 100));
  EXPECT_EQ(memo.toPlainText(), QString(1500, 'x'));
  marks_.Close();
  EXPECT_EQ(memo.toPlainText(), "");
  EXPECT_TRUE(memo.isReadOnly());
}

TEST(MemoText, LineBreaksShowAsNewlinesAndAreStoredAsCrLf) {
  const struct {
    const char* stored;
    const char* shown;
    const char* storedAgain;
  } cases[] = {
      {"a\r\nb", "a\nb", "a\r\nb"},
      {"a\nb\rc", "a\nb\nc", "a\r\nb\r\nc"},
      {"", "", ""},
      {"\r\n\r\n", "\n\n", "\r\n\r\n"},
  };
  // A CR LF pair counts as one break, and a lone CR or LF as one too, so "\r\n\r\n" gives two
  // newlines and not four. Storing writes CR LF for each newline, so a text with mixed breaks
  // comes back uniform and not as it was.
  for (const auto& c : cases) {
    EXPECT_EQ(MemoTextFromField(c.stored), c.shown) << c.stored;
    EXPECT_EQ(FieldTextFromMemo(c.shown), c.storedAgain) << c.shown;
  }
}

}  // namespace
}  // namespace waybook::test
