#pragma once
// A table view bound to a TableModel: the current row follows the table's
// cursor and moves it, the columns keep their widths and hidden state when
// the records are replaced, the vertical header stands in for the
// indicator column.

#include <QTableView>

#include <vector>

#include "database/data_table.h"
#include "ui/table_model.h"

namespace waybook {

class DataGrid : public QTableView {
  Q_OBJECT

 public:
  DataGrid(TableModel& model, bool multiSelect, QWidget* parent = nullptr);

  TableModel& Model() const { return model_; }
  // The records of the selected rows, in row order.
  std::vector<DataTable::Bookmark> SelectedBookmarks() const;

 private:
  void applyColumns();
  void followCursor(int row);
  void onCurrentRowChanged(const QModelIndex& current);

  TableModel& model_;
  bool multiSelect_;
  std::vector<int> widths_;
  bool following_ = false;
  bool applying_ = false;
};

}  // namespace waybook
