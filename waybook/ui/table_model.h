#pragma once
// A Qt item model over one DataTable: one row per presented record, one
// column per GridColumn. The model reads records by position, so it costs
// nothing per record; edits go through the table's cursor, edit buffer and
// Post, so they enter the change log like any other edit.

#include <QAbstractTableModel>
#include <QImage>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/data_table.h"
#include "ui/grid_columns.h"

namespace waybook {

class TableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Receives the message of an error an edit or a cursor move raised.
  using ErrorSink = std::function<void(const QString& message)>;
  // The icon shown beside a name, or nullptr.
  using IconLookup = std::function<const QImage*(std::string_view name)>;

  TableModel(DataTable& table, std::vector<GridColumn> columns, QObject* parent = nullptr);

  DataTable& Table() const { return table_; }
  const std::vector<GridColumn>& Columns() const { return columns_; }
  // The column of a field (exact name), or -1.
  int ColumnOf(std::string_view field) const;
  void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }
  // Cells of `field` show the icon that `lookup` finds for their text.
  void SetIconLookup(std::string field, IconLookup lookup);

  // Moves the table's cursor to a row, posting an edit in progress first.
  // False when the table refused; the error went to the sink.
  bool MoveCursor(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  // The table's cursor stands on this row now; -1 when it presents nothing.
  void CursorMoved(int row);

 private:
  void onTableEvent(TableEvent event);
  // Runs an operation on the table, collecting its notifications into one
  // update of the model. False when the operation threw.
  template <typename Operation>
  bool runOnTable(Operation&& operation);
  void refresh(bool keepRows);
  void resolveFields();
  long fieldOf(int column) const;
  bool hasRecord(const QModelIndex& index) const;

  DataTable& table_;
  std::vector<GridColumn> columns_;
  std::vector<long> fields_;  // field position per column, -1 when absent
  int rows_ = 0;              // the row count the views know
  bool collecting_ = false;
  bool changed_ = false;
  bool scrolled_ = false;
  ErrorSink errorSink_;
  std::string iconField_;
  IconLookup iconLookup_;
  ListenerHandle listener_;
};

}  // namespace waybook
