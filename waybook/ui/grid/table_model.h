#pragma once
// A Qt item model over one DataTable: one row per presented record, one
// column per GridColumn, plus the row of a record being inserted. The model
// reads records by position, so it costs nothing per record.
//
// Edits follow the table's record semantics: a cell's new value goes into
// the table's edit buffer (and shows at once); the record is posted when the
// cursor moves to another row, and cancelled by CancelRecord. Only posted
// edits enter the change log.

#include <QAbstractTableModel>
#include <QImage>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/table/data_table.h"
#include "ui/grid/grid_columns.h"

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
  void ReportError(const QString& message) const {
    if (errorSink_) errorSink_(message);
  }
  // Cells of `field` show the icon that `lookup` finds for their text.
  void SetIconLookup(std::string field, IconLookup lookup);
  // The icon of a row's cell in the icon column, or nullptr.
  const QImage* IconAt(const QModelIndex& index) const;
  bool IsBooleanColumn(int column) const;
  // The column of `field`, which names no field of the table, shows for each
  // presented record what `text` gives.
  using ComputedText = std::function<QString(const Record& record)>;
  void SetComputedColumn(std::string field, ComputedText text);
  // Shows or hides a column (the grid applies it when told, see DataGrid).
  void SetColumnShown(std::string_view field, bool shown);

  // The row of the record being inserted, or -1.
  int InsertRow() const { return insertRow_; }
  // The row the table's cursor stands on (the inserted row while
  // inserting), or -1.
  int CurrentRow() const;
  // The record a row shows; kNoBookmark for the inserted row.
  DataTable::Bookmark BookmarkAt(int row) const;
  // The row of a presented record, or -1.
  int RowOf(DataTable::Bookmark bookmark) const;

  // Moves the table's cursor to a row; the record left is posted (a new
  // record left without a value is dropped). False when the table refused;
  // the error went to the sink.
  bool MoveCursor(int row);
  // Puts a cell's text into the current record's edit buffer without
  // posting. False, with the table's message in `error`, when the value does
  // not fit the field; nothing changes then.
  bool SetCellText(const QModelIndex& index, const QString& text, QString* error);
  // A new record before the current one, or after the last.
  bool InsertRecord(bool append);
  // Posts the current record's edits; a new record without a value is dropped.
  bool PostRecord();
  // Drops the current record's edits, or the new record.
  void CancelRecord();
  // Deletes the records; an empty list deletes the current record.
  bool DeleteRecords(const std::vector<DataTable::Bookmark>& bookmarks);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // As SetCellText; a refused value goes to the error sink.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  // The table's cursor stands on this row now; -1 when it presents nothing.
  void CursorMoved(int row);
  // Posting an edit stored the record anew under another bookmark.
  void BookmarkReplaced(DataTable::Bookmark before, DataTable::Bookmark after);

 private:
  void onTableEvent(TableEvent event);
  void onStateChanged();
  // Runs an operation on the table, collecting its notifications into one
  // update of the model. False when the operation threw; the message goes
  // to `error` when given, else to the sink.
  template <typename Operation>
  bool runOnTable(Operation&& operation, QString* error = nullptr);
  void refresh();
  // Posts the current record, telling the views when it gets a new bookmark.
  void postPending();
  void resolveFields();
  long fieldOf(int column) const;
  // The presented record of a row: -1 for the inserted row.
  int recordOf(int row) const;
  int rowOfRecord(int recNo) const;
  bool isEditedRow(int row) const;
  bool hasValue(const QModelIndex& index) const;
  // The text of a cell, from the edit buffer on the edited row.
  std::string cellText(int row, std::size_t field) const;
  void emitCursor();

  DataTable& table_;
  std::vector<GridColumn> columns_;
  std::string computedField_;
  ComputedText computedText_;
  std::vector<long> fields_;  // field position per column, -1 when absent
  int rows_ = 0;              // the presented records the views know
  int insertRow_ = -1;        // the new record's row while inserting
  int wantedInsertRow_ = -1;  // where InsertRecord places the next new record
  int lastCursorRow_ = -1;
  bool collecting_ = false;
  bool changed_ = false;
  DataTable::Bookmark replacedBefore_ = DataTable::kNoBookmark;
  DataTable::Bookmark replacedAfter_ = DataTable::kNoBookmark;
  bool scrolled_ = false;
  ErrorSink errorSink_;
  std::string iconField_;
  IconLookup iconLookup_;
  ListenerHandle listener_;
};

}  // namespace waybook
