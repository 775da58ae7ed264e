/*
 * Keeps three things in step: the table's cursor, the view's current row and the column widths.
 * The cursor reaches the view through CursorMoved and followCursor, and a row picked in the view
 * goes back through onCurrentRowChanged to MoveCursor. Each direction would set off the other, so
 * following_ mutes the way back; applying_ does the same for widths set by the code rather than
 * dragged by the user.
 */
#include "ui/data_grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

namespace waybook {
namespace {

constexpr int kIndicatorWidth = 12;
constexpr int kMinimumColumnWidth = 8;
constexpr QRgb kBandColour = qRgb(223, 240, 246);

}  // namespace

DataGrid::DataGrid(TableModel& model, bool multiSelect, QWidget* parent)
    : QTableView(parent), model_(model), multiSelect_(multiSelect) {
  // Comes first: it creates the selection model connected to below and gives the header its
  // sections.
  setModel(&model_);
  setFrameShape(QFrame::NoFrame);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setTabKeyNavigation(true);
  setWordWrap(false);
  setAlternatingRowColors(true);
  QPalette colours = palette();
  colours.setColor(QPalette::AlternateBase, QColor(kBandColour));
  setPalette(colours);

  horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  verticalHeader()->setFixedWidth(kIndicatorWidth);

  for (const GridColumn& column : model_.Columns()) widths_.push_back(column.width);
  applyColumns();
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) {
            // Hiding a section reports a resize to 0. Storing that would lose the width the column
            // needs when it is shown again.
            if (!applying_ && section >= 0 && std::size_t(section) < widths_.size() &&
                !isColumnHidden(section)) {
              widths_[std::size_t(section)] = size;
            }
          });
  // A reset makes the header build its sections anew, so widths and hidden state are put back from
  // widths_ and the model.
  connect(&model_, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
  connect(&model_, &TableModel::CursorMoved, this, &DataGrid::followCursor);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { onCurrentRowChanged(current); });
}

void DataGrid::applyColumns() {
  applying_ = true;
  const auto& columns = model_.Columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    setColumnHidden(int(c), !columns[c].shown);
    if (columns[c].shown) setColumnWidth(int(c), widths_[c]);
  }
  applying_ = false;
}

void DataGrid::followCursor(int row) {
  following_ = true;
  if (row < 0) {
    selectionModel()->clearCurrentIndex();
  } else {
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    // A hidden cell can't be the current one usefully, so the first shown column is taken: with
    // columns 0 and 1 hidden, column 2. If none is shown, 0 still gives a valid index.
    if (column < 0 || isColumnHidden(column)) {
      const auto& columns = model_.Columns();
      const auto shown =
          std::find_if(columns.begin(), columns.end(), [](const GridColumn& c) { return c.shown; });
      column = shown == columns.end() ? 0 : int(shown - columns.begin());
    }
    // A multi-select grid keeps its selection when the cursor moves.
    selectionModel()->setCurrentIndex(
        model_.index(row, column),
        multiSelect_ ? QItemSelectionModel::NoUpdate
                     : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  following_ = false;
}

void DataGrid::onCurrentRowChanged(const QModelIndex& current) {
  if (following_ || !current.isValid()) return;
  model_.MoveCursor(current.row());
}

std::vector<DataTable::Bookmark> DataGrid::SelectedBookmarks() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  // The selection lists rows in no fixed order: rows picked as 7, then 2, come out as 2, 7.
  std::sort(rows.begin(), rows.end());
  std::vector<DataTable::Bookmark> bookmarks;
  const DataTable& table = model_.Table();
  for (int row : rows) {
    // Rows past the table's end, or of an inactive table, are left out, so the result can be
    // shorter than the selection.
    if (table.Active() && row < table.RecordCount()) {
      bookmarks.push_back(table.PresentedBookmark(row));
    }
  }
  return bookmarks;
}

}  // namespace waybook
