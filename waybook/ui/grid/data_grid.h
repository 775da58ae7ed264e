#pragma once
// A table view bound to a TableModel, with the record semantics of a data
// grid: the current row follows the table's cursor and moves it (posting
// the record left), Enter takes a cell's text into the record, Escape
// cancels the record's edits, Insert and moving down from the last row add
// a record, Ctrl+Delete deletes after a question. The columns keep their
// widths and hidden state when the records are replaced; the vertical
// header stands in for the indicator column.

#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <vector>

#include "database/table/data_table.h"
#include "ui/grid/table_model.h"

namespace waybook {

class GridDelegate;

class DataGrid : public QTableView {
  Q_OBJECT

 public:
  // Answers a question with OK (true) or Cancel.
  using Confirm = std::function<bool(const QString& question)>;

  DataGrid(TableModel& model, bool multiSelect, QWidget* parent = nullptr);

  TableModel& Model() const { return model_; }
  bool MultiSelect() const { return multiSelect_; }
  // The records of the selected rows, in row order.
  std::vector<DataTable::Bookmark> SelectedBookmarks() const;
  // Selects the current row alone, as a click on it does: for a record made
  // current from elsewhere (the map), so that the commands on the selected
  // rows act on it and not on rows selected before.
  void SelectCurrentOnly();
  // The designed widths of the shown columns are multiplied by this.
  double WidthScale() const { return scale_; }
  void SetConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
  // Rows drawn as the drop row, in grid rows (the title row is 0); none
  // when unset or below 1.
  void SetDropRowSource(std::function<int()> source) { dropRow_ = std::move(source); }
  int DropRow() const { return dropRow_ ? dropRow_() : -1; }
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
  // Gives the text of an open cell editor to the record and closes the
  // editor, as leaving the cell would.
  void CommitEditor();
  // Shows and hides the columns as the model's columns say now.
  void ApplyColumns() { applyColumns(); }
  // The grid row (title row 0) and column (indicator column 0) under a
  // point of the viewport; -1 outside the cells.
  int GridRowAt(const QPoint& point) const;
  int GridColumnAt(const QPoint& point) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void applyColumns();
  void followCursor(int row);
  void onCurrentRowChanged(const QModelIndex& current);
  void rememberSelection();
  void restoreSelection();
  void replaceBookmark(DataTable::Bookmark before, DataTable::Bookmark after);
  void deleteRecords();
  void flipBoolean(const QModelIndex& index);
  void selectOnly(int row);

  TableModel& model_;
  bool multiSelect_;
  double scale_ = 1.0;
  GridDelegate* delegate_ = nullptr;
  std::vector<int> widths_;
  // The selected records, kept up to date with the selection, so that a
  // reset of the rows selects them again.
  std::vector<DataTable::Bookmark> keptSelection_;
  bool resetting_ = false;
  Confirm confirm_;
  std::function<int()> dropRow_;
  int deferredRow_ = -1;  // a press on a selected row, settled on release
  // A click on the current cell opens its editor once it is clear that
  // the click is not the first of a double click.
  bool pressedOnCurrent_ = false;
  QPersistentModelIndex clickedCell_;
  QTimer editTimer_;
  bool following_ = false;
  bool applying_ = false;
};

}  // namespace waybook
