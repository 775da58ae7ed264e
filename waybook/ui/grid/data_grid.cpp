#include "ui/grid/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <exception>

#include "ui/grid/grid_delegate.h"
#include "ui/grid/table_text.h"
#include "ui/start/design_scale.h"

namespace waybook {
namespace {

constexpr int kIndicatorWidth = 12;
constexpr int kMinimumColumnWidth = 8;

}  // namespace

DataGrid::DataGrid(TableModel& model, bool multiSelect, QWidget* parent)
    : QTableView(parent), model_(model), multiSelect_(multiSelect), scale_(DesignScale(font())) {
  setModel(&model_);
  delegate_ = new GridDelegate(this);
  setItemDelegate(delegate_);
  connect(delegate_, &GridDelegate::RowCancelRequested, this, [this] { model_.CancelRecord(); });
  setFrameShape(QFrame::NoFrame);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
  // A double click belongs to the window; typing, F2 or a click on the
  // current cell open the editor.
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  editTimer_.setSingleShot(true);
  connect(&editTimer_, &QTimer::timeout, this, [this] {
    if (clickedCell_.isValid() && clickedCell_ == currentIndex() && !Editing()) edit(clickedCell_);
  });
  setTabKeyNavigation(true);
  setWordWrap(false);

  horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  // Titles wider than their column are cut, not shortened with an ellipsis.
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setTextElideMode(Qt::ElideNone);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  verticalHeader()->setFixedWidth(ScaledWidth(kIndicatorWidth, scale_));
  verticalHeader()->setHighlightSections(false);

  for (const GridColumn& column : model_.Columns()) {
    widths_.push_back(ScaledWidth(column.width, scale_));
  }
  applyColumns();
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) {
            if (!applying_ && section >= 0 && std::size_t(section) < widths_.size() &&
                !isColumnHidden(section)) {
              widths_[std::size_t(section)] = size;
            }
          });
  connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { resetting_ = true; });
  connect(&model_, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
  connect(&model_, &QAbstractItemModel::modelReset, this, &DataGrid::restoreSelection);
  connect(&model_, &TableModel::BookmarkReplaced, this, &DataGrid::replaceBookmark);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &DataGrid::rememberSelection);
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

int DataGrid::GridRowAt(const QPoint& point) const {
  const int row = rowAt(point.y());
  return row < 0 ? -1 : row + 1;
}

int DataGrid::GridColumnAt(const QPoint& point) const {
  const int column = columnAt(point.x());
  return column < 0 ? -1 : column + 1;
}

void DataGrid::followCursor(int row) {
  following_ = true;
  if (row < 0) {
    selectionModel()->clearCurrentIndex();
  } else {
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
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
  if (!model_.MoveCursor(current.row())) followCursor(model_.CurrentRow());
}

// The grid selects whole rows, so its selection's ranges give the rows at
// once; selectedRows() makes an index of each row, which takes most of a
// second for half a million selected rows.
std::vector<DataTable::Bookmark> DataGrid::SelectedBookmarks() const {
  std::vector<int> rows;
  const int lastColumn = model_.columnCount() - 1;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (range.left() != 0 || range.right() != lastColumn) {
      rows.clear();
      for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
      break;
    }
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<DataTable::Bookmark> bookmarks;
  bookmarks.reserve(rows.size());
  for (int row : rows) {
    const DataTable::Bookmark bookmark = model_.BookmarkAt(row);
    if (bookmark != DataTable::kNoBookmark) bookmarks.push_back(bookmark);
  }
  return bookmarks;
}

void DataGrid::rememberSelection() {
  if (multiSelect_ && !resetting_) keptSelection_ = SelectedBookmarks();
}

// The records are presented anew (a post, an export, a drop): the rows of
// the records still presented stay selected. Records of another category
// are not presented, so a new category starts with no selection.
void DataGrid::restoreSelection() {
  resetting_ = false;
  if (!multiSelect_) return;
  std::vector<int> rows;
  rows.reserve(keptSelection_.size());
  for (DataTable::Bookmark bookmark : keptSelection_) {
    const int row = model_.RowOf(bookmark);
    if (row >= 0) rows.push_back(row);
  }
  if (rows.empty()) {
    keptSelection_.clear();
    return;
  }
  std::sort(rows.begin(), rows.end());
  QItemSelection selection;
  const int lastColumn = model_.columnCount() - 1;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i + 1;
    while (j < rows.size() && rows[j] <= rows[j - 1] + 1) ++j;
    selection.select(model_.index(rows[i], 0), model_.index(rows[j - 1], lastColumn));
    i = j;
  }
  selectionModel()->select(selection, QItemSelectionModel::Select);
}

void DataGrid::replaceBookmark(DataTable::Bookmark before, DataTable::Bookmark after) {
  if (std::find(keptSelection_.begin(), keptSelection_.end(), before) == keptSelection_.end()) {
    return;
  }
  const int row = model_.RowOf(after);
  if (row >= 0) {
    selectionModel()->select(model_.index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

void DataGrid::SelectCurrentOnly() {
  const int row = model_.CurrentRow();
  if (row >= 0) selectOnly(row);
}

void DataGrid::selectOnly(int row) {
  selectionModel()->select(model_.index(row, 0),
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  switch (event->key()) {
    case Qt::Key_Escape:
      if (plain) {
        model_.CancelRecord();
        return;
      }
      break;
    case Qt::Key_Insert:
      if (plain) {
        model_.InsertRecord(false);
        return;
      }
      break;
    case Qt::Key_Down: {
      const int row = model_.CurrentRow();
      const DataTable& table = model_.Table();
      if (plain && row >= 0 && row == model_.rowCount() - 1) {
        // Down from the last row appends, unless that row is a new record
        // without a value yet.
        if (!(table.State() == TableState::Insert && !table.Modified())) {
          model_.InsertRecord(true);
        }
        return;
      }
      break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (plain && currentIndex().isValid()) {
        edit(currentIndex());
        return;
      }
      break;
    case Qt::Key_Delete:
      if (event->modifiers() & Qt::ControlModifier) {
        deleteRecords();
        return;
      }
      break;
    case Qt::Key_Space:
      // The drawn check box does not react to a click; Space flips it.
      if (plain && !Editing() && currentIndex().isValid() &&
          model_.IsBooleanColumn(currentIndex().column())) {
        flipBoolean(currentIndex());
        return;
      }
      break;
    default:
      break;
  }
  QTableView::keyPressEvent(event);
}

void DataGrid::deleteRecords() {
  DataTable& table = model_.Table();
  if (!table.Active() || model_.rowCount() == 0) return;
  std::vector<DataTable::Bookmark> selected =
      multiSelect_ ? SelectedBookmarks() : std::vector<DataTable::Bookmark>();
  const QString question = selected.size() > 1 ? QStringLiteral("Delete all selected records?")
                                               : QStringLiteral("Delete record?");
  if (confirm_ && !confirm_(question)) return;
  if (selected.size() <= 1 || table.State() == TableState::Insert) {
    model_.DeleteRecords(selected);
    return;
  }
  // Many records go in one batch: the order and the rows shown are brought
  // up to date once. An edit in progress is posted first; the selection
  // follows its record to where it is stored anew.
  if (!model_.PostRecord()) return;
  selected = SelectedBookmarks();
  try {
    DisplaySuspension suspended(table);
    EditBatch batch(table);
    for (DataTable::Bookmark bookmark : selected) {
      if (table.IsCurrent(bookmark)) table.DeleteBookmark(bookmark);
    }
  } catch (const std::exception& error) {
    model_.ReportError(FromMessageText(error.what()));
  }
}

// A right click makes its row current and leaves the selection alone; a
// press on one of several selected rows keeps them selected until the
// release, so that they can be dragged together.
void DataGrid::mousePressEvent(QMouseEvent* event) {
  deferredRow_ = -1;
  editTimer_.stop();
  const QModelIndex index = indexAt(event->position().toPoint());
  pressedOnCurrent_ = index.isValid() && index == currentIndex() &&
                      event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
  if (event->button() == Qt::RightButton) {
    if (index.isValid()) {
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    return;
  }
  if (multiSelect_ && event->button() == Qt::LeftButton && index.isValid() &&
      event->modifiers() == Qt::NoModifier && selectionModel()->isRowSelected(index.row()) &&
      selectionModel()->selectedRows().size() > 1) {
    deferredRow_ = index.row();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return;
  }
  QTableView::mousePressEvent(event);
}

// Moving with the button held does not extend the selection of the marks:
// it may begin a drag of the selected rows.
void DataGrid::mouseMoveEvent(QMouseEvent* event) {
  if (multiSelect_ && (event->buttons() & Qt::LeftButton)) return;
  QTableView::mouseMoveEvent(event);
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (deferredRow_ >= 0) {
    const int row = deferredRow_;
    deferredRow_ = -1;
    if (event->button() == Qt::LeftButton && row < model_.rowCount()) selectOnly(row);
  } else {
    QTableView::mouseReleaseEvent(event);
  }
  if (pressedOnCurrent_ && index.isValid() && index == currentIndex() &&
      (index.flags() & Qt::ItemIsEditable)) {
    clickedCell_ = index;
    editTimer_.start(QApplication::doubleClickInterval());
  }
  pressedOnCurrent_ = false;
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  editTimer_.stop();
  pressedOnCurrent_ = false;
  QTableView::mouseDoubleClickEvent(event);
}

// A new record left without a value is dropped when the grid loses the
// focus to another part of the window (not to its own cell editor).
void DataGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason) return;
  const QWidget* focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus)) return;
  const DataTable& table = model_.Table();
  if (table.State() == TableState::Insert && !table.Modified()) model_.CancelRecord();
}

void DataGrid::CommitEditor() {
  if (!Editing()) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

// One posted edit of the record, so one step of the edit history.
void DataGrid::flipBoolean(const QModelIndex& index) {
  const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  const int column = index.column();
  QString error;
  if (model_.SetCellText(index, checked ? QStringLiteral("False") : QStringLiteral("True"),
                         &error)) {
    model_.PostRecord();
    // The cell stays current, wherever the posted record now stands.
    setCurrentIndex(model_.index(model_.CurrentRow(), column));
  } else if (!error.isEmpty()) {
    model_.ReportError(error);
  }
}

}  // namespace waybook
