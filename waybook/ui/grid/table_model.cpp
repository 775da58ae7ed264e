/*
 * Maps the presented records of a table, plus at most one row for a record being inserted, onto
 * the rows of a Qt model. Reads turn a row into a record with recordOf and take the text from the
 * edit buffer or the stored record. Changes run inside runOnTable, which holds back data and
 * scroll events and then updates the views once. State changes are handled at once even then,
 * because they add or remove the inserted row.
 */
#include "ui/grid/table_model.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

#include "ui/grid/table_text.h"

namespace waybook {

TableModel::TableModel(DataTable& table, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)) {
  resolveFields();
  rows_ = table_.RecordCount();
  listener_ = table_.Subscribe([this](TableEvent event) { onTableEvent(event); });
}

int TableModel::ColumnOf(std::string_view field) const {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (columns_[c].field == field) return int(c);
  }
  return -1;
}

void TableModel::SetIconLookup(std::string field, IconLookup lookup) {
  iconField_ = std::move(field);
  iconLookup_ = std::move(lookup);
}

void TableModel::resolveFields() {
  // Positions are looked up anew at each refresh; with the table closed they all stay -1, which
  // the rest of the model takes as "no value".
  fields_.assign(columns_.size(), -1);
  if (!table_.Active()) return;
  for (std::size_t c = 0; c < columns_.size(); ++c)
    fields_[c] = table_.FindField(columns_[c].field);
}

long TableModel::fieldOf(int column) const {
  return column >= 0 && std::size_t(column) < fields_.size() ? fields_[std::size_t(column)] : -1;
}

// Rows below the inserted one are shifted by one. With insertRow_ 2, rows 0 and 1 are records 0
// and 1, row 2 is the new record (-1) and row 3 is record 2.
int TableModel::recordOf(int row) const {
  if (insertRow_ < 0 || row < insertRow_) return row;
  return row == insertRow_ ? -1 : row - 1;
}

// The inverse of recordOf: with insertRow_ 2, record 1 stays in row 1 and record 2 is in row 3, so
// no record lands on the inserted row.
int TableModel::rowOfRecord(int recNo) const {
  return insertRow_ >= 0 && recNo >= insertRow_ ? recNo + 1 : recNo;
}

bool TableModel::isEditedRow(int row) const {
  switch (table_.State()) {
    case TableState::Insert:
      return row == insertRow_;
    case TableState::Edit:
      return recordOf(row) == table_.RecNo();
    default:
      return false;
  }
}

bool TableModel::hasValue(const QModelIndex& index) const {
  if (!index.isValid() || !table_.Active() || fieldOf(index.column()) < 0) return false;
  if (index.row() >= rowCount()) return false;
  const int record = recordOf(index.row());
  // Both counts are checked: until refresh runs, the table may already hold fewer records than the
  // views know.
  return record < 0 ? table_.State() == TableState::Insert
                    : record < rows_ && record < table_.RecordCount();
}

// Callers check hasValue first; the inserted row has no presented record and can be read only from
// the edit buffer.
std::string TableModel::cellText(int row, std::size_t field) const {
  if (isEditedRow(row)) return table_.AsString(field);
  return table_.DisplayText(table_.PresentedRecord(recordOf(row)), field);
}

int TableModel::CurrentRow() const {
  // The inserted row comes first, so that a new record in an empty table still has a current row.
  if (insertRow_ >= 0) return insertRow_;
  if (!table_.Active() || table_.IsEmpty()) return -1;
  return rowOfRecord(table_.RecNo());
}

DataTable::Bookmark TableModel::BookmarkAt(int row) const {
  const int record = recordOf(row);
  if (!table_.Active() || record < 0 || record >= table_.RecordCount()) {
    return DataTable::kNoBookmark;
  }
  return table_.PresentedBookmark(record);
}

int TableModel::RowOf(DataTable::Bookmark bookmark) const {
  if (!table_.Active()) return -1;
  const int record = table_.PresentedIndexOf(bookmark);
  return record < 0 ? -1 : rowOfRecord(record);
}

const QImage* TableModel::IconAt(const QModelIndex& index) const {
  if (!iconLookup_ || !hasValue(index)) return nullptr;
  if (columns_[std::size_t(index.column())].field != iconField_) return nullptr;
  const std::string name = cellText(index.row(), std::size_t(fieldOf(index.column())));
  return name.empty() ? nullptr : iconLookup_(name);
}

void TableModel::SetComputedColumn(std::string field, ComputedText text) {
  computedField_ = std::move(field);
  computedText_ = std::move(text);
}

void TableModel::SetColumnShown(std::string_view field, bool shown) {
  const int column = ColumnOf(field);
  if (column < 0) return;
  columns_[std::size_t(column)].shown = shown;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

bool TableModel::IsBooleanColumn(int column) const {
  const long field = fieldOf(column);
  return field >= 0 && table_.FieldAt(std::size_t(field)).kind == FieldKind::Boolean;
}

void TableModel::onTableEvent(TableEvent event) {
  if (event == TableEvent::StateChanged) {
    onStateChanged();
    return;
  }
  // Inside runOnTable an event is only noted; a reset halfway through an operation would show the
  // views an intermediate state.
  if (collecting_) {
    changed_ = changed_ || event == TableEvent::DataSetChanged;
    scrolled_ = scrolled_ || event == TableEvent::Scrolled;
    return;
  }
  if (event == TableEvent::DataSetChanged) refresh();
  emitCursor();
}

// A new record gets a row of its own while it is being inserted; an edit
// begun or ended shows in its row at once.
void TableModel::onStateChanged() {
  const bool inserting = table_.State() == TableState::Insert;
  if (inserting && insertRow_ < 0) {
    // InsertRecord leaves the row it wants; an insert begun elsewhere on the table goes to the
    // cursor's record. The clamp allows rows_ itself, the place after the last record.
    int row = wantedInsertRow_ >= 0 ? wantedInsertRow_ : std::max(0, table_.RecNo());
    row = std::clamp(row, 0, rows_);
    // rowCount depends on insertRow_, so it may change only between the begin and end calls, which
    // Qt requires around a change of the row count.
    beginInsertRows({}, row, row);
    insertRow_ = row;
    endInsertRows();
  } else if (!inserting && insertRow_ >= 0) {
    beginRemoveRows({}, insertRow_, insertRow_);
    insertRow_ = -1;
    endRemoveRows();
  }
  wantedInsertRow_ = -1;
  const int row = CurrentRow();
  if (row >= 0 && row < rowCount()) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  }
  if (!collecting_) emitCursor();
}

void TableModel::emitCursor() {
  const int row = CurrentRow();
  // The indicator sits in the vertical header, so both the row left and the row reached need a
  // redraw.
  for (int changed : {lastCursorRow_, row}) {
    if (changed >= 0 && changed < rowCount())
      emit headerDataChanged(Qt::Vertical, changed, changed);
  }
  lastCursorRow_ = row;
  emit CursorMoved(row);
}

// Presented records that changed (a post may move a record in the order, a
// category brings other records) reset the views; the grids keep their
// selection by bookmarks.
void TableModel::refresh() {
  resolveFields();
  const int count = table_.RecordCount();
  beginResetModel();
  rows_ = count;
  // An insert can still be open when the records change. With insertRow_ 8 and only 5 records
  // left, the new row moves to 5, right after the last.
  if (insertRow_ >= 0) insertRow_ = std::min(insertRow_, rows_);
  lastCursorRow_ = -1;
  endResetModel();
}

// Calls must not be nested: an inner one would clear the outer one's notes and end its collecting.
// An exception derived from std::exception becomes a message, and the updates below still run,
// since the operation may have changed the table before it failed.
template <typename Operation>
bool TableModel::runOnTable(Operation&& operation, QString* error) {
  collecting_ = true;
  changed_ = scrolled_ = false;
  replacedBefore_ = replacedAfter_ = DataTable::kNoBookmark;
  std::string failure;
  bool ok = true;
  try {
    operation();
  } catch (const std::exception& e) {
    ok = false;
    failure = e.what();
  }
  collecting_ = false;
  // The reset goes before the signals, so that their receivers work with rows that match the table
  // again.
  if (changed_) refresh();
  if (replacedBefore_ != replacedAfter_) emit BookmarkReplaced(replacedBefore_, replacedAfter_);
  emitCursor();
  if (!ok) {
    if (error) {
      *error = FromMessageText(failure);
    } else if (errorSink_) {
      errorSink_(FromMessageText(failure));
    }
  }
  return ok;
}

bool TableModel::MoveCursor(int row) {
  if (!table_.Active() || row < 0 || row >= rowCount()) return false;
  if (row == CurrentRow()) return true;
  // The target is kept as a bookmark because posting can reorder the records. If the edited record
  // moves from position 2 to 7, the record clicked at 5 is then at 4.
  const DataTable::Bookmark target = BookmarkAt(row);
  return runOnTable([&] {
    postPending();
    const int record = table_.PresentedIndexOf(target);
    if (record >= 0) table_.SetRecNo(record);
  });
}

bool TableModel::SetCellText(const QModelIndex& index, const QString& text, QString* error) {
  if (!hasValue(index) || !(flags(index) & Qt::ItemIsEditable)) return false;
  const auto field = std::size_t(fieldOf(index.column()));
  const int record = recordOf(index.row());
  const bool ok = runOnTable(
      [&] {
        if (record >= 0 && record != table_.RecNo()) {
          postPending();
          table_.SetRecNo(record);
        }
        // Only an edit begun by this call is cancelled on a refusal; one already open may hold
        // values of other cells, which must survive.
        const bool began = table_.State() == TableState::Browse;
        table_.Edit();
        try {
          table_.SetAsString(field, ToTableText(text));
        } catch (...) {
          if (began) table_.Cancel();
          throw;
        }
      },
      error);
  // Read again, as the operation may have moved the cursor.
  const int row = CurrentRow();
  if (ok && row >= 0) emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
  return ok;
}

bool TableModel::InsertRecord(bool append) {
  if (!table_.Active()) return false;
  return runOnTable([&] {
    postPending();
    if (table_.State() == TableState::Insert) return;
    // Set only after postPending, because each state change clears wantedInsertRow_ and posting
    // can change the count and the cursor.
    wantedInsertRow_ = append || table_.IsEmpty() ? table_.RecordCount() : table_.RecNo();
    table_.Insert();
  });
}

bool TableModel::PostRecord() {
  if (!table_.Active()) return true;
  return runOnTable([&] { postPending(); });
}

// Works only inside runOnTable, which clears the replaced pair beforehand and emits it afterwards.
// A new record is left out, as no view knew it under an earlier bookmark.
void TableModel::postPending() {
  const bool editing = table_.State() == TableState::Edit;
  const DataTable::Bookmark before = table_.GetBookmark();
  table_.CheckBrowseMode();
  if (editing && table_.GetBookmark() != before) {
    replacedBefore_ = before;
    replacedAfter_ = table_.GetBookmark();
  }
}

void TableModel::CancelRecord() {
  if (table_.Active()) runOnTable([&] { table_.Cancel(); });
}

bool TableModel::DeleteRecords(const std::vector<DataTable::Bookmark>& bookmarks) {
  if (!table_.Active()) return false;
  return runOnTable([&] {
    if (table_.State() == TableState::Insert || bookmarks.empty()) {
      table_.Delete();
      return;
    }
    postPending();
    std::vector<DataTable::Bookmark> records = bookmarks;
    // The caller's list may name the edited record by the bookmark it had before posting. If
    // posting turns 7 into 12, the list {3, 7} becomes {3, 12}; without a replacement both values
    // are kNoBookmark and nothing changes.
    std::replace(records.begin(), records.end(), replacedBefore_, replacedAfter_);
    DisplaySuspension suspended(table_);
    for (DataTable::Bookmark bookmark : records) {
      if (table_.GotoBookmark(bookmark)) table_.Delete();
    }
  });
}

int TableModel::rowCount(const QModelIndex& parent) const {
  // Counts what the views were told, not the table's present count; the two may differ until
  // refresh.
  return parent.isValid() ? 0 : rows_ + (insertRow_ >= 0 ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  // Comes before hasValue, which would turn this column down for having no field. The inserted row
  // stays empty here.
  if (computedText_ && index.isValid() && role == Qt::DisplayRole &&
      columns_[std::size_t(index.column())].field == computedField_) {
    const int record = recordOf(index.row());
    if (!table_.Active() || record < 0 || record >= table_.RecordCount()) return {};
    return computedText_(table_.PresentedRecord(record));
  }
  if (!hasValue(index)) return {};
  const auto field = std::size_t(fieldOf(index.column()));
  const GridColumn& column = columns_[std::size_t(index.column())];
  const bool boolean = table_.FieldAt(field).kind == FieldKind::Boolean;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // A Boolean cell shows its check box only; the editor gets the text.
      if (role == Qt::DisplayRole && boolean) return {};
      std::string text = cellText(index.row(), field);
      // The cut applies to EditRole too. That loses no text only because flags makes a column with
      // a limit not editable; a shortened text written back would replace the whole field.
      if (column.textLimit > 0 && text.size() > std::size_t(column.textLimit)) {
        text.resize(std::size_t(column.textLimit));
      }
      return FromTableText(text);
    }
    case Qt::CheckStateRole:
      if (!boolean) return {};
      // Just the exact text "True" counts as checked, the same spelling setData writes; an empty
      // value shows unchecked.
      return cellText(index.row(), field) == "True" ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
      const QImage* icon = IconAt(index);
      return icon ? QVariant(*icon) : QVariant();
    }
    default:
      return {};
  }
}

// The indicator column marks the current row: an arrow while browsing, "I"
// while its record is edited, "*" for a new record.
QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // A column title's tooltip: the field's name and what it means.
  if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section >= 0 &&
      std::size_t(section) < columns_.size()) {
    const GridColumn& column = columns_[std::size_t(section)];
    if (*column.meaning == '\0') return {};
    return QStringLiteral("%1: %2").arg(QString::fromStdString(column.field),
                                        QCoreApplication::translate("waybook", column.meaning));
  }
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) {
    if (section != CurrentRow()) return QString();
    switch (table_.State()) {
      case TableState::Insert:
        return QStringLiteral("*");
      case TableState::Edit:
        return QStringLiteral("I");
      default:
        return QString(QChar(0x25B8));
    }
  }
  if (section < 0 || std::size_t(section) >= columns_.size()) return {};
  return QString::fromStdString(columns_[std::size_t(section)].field);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = QAbstractTableModel::flags(index);
  if (!index.isValid()) return result;
  result |= Qt::ItemNeverHasChildren;
  const long field = fieldOf(index.column());
  // A column without a field, such as the computed one, is never editable. SetCellText tests the
  // same flag, so these conditions also bind edits that do not come from a view.
  if (field < 0) return result;
  const GridColumn& column = columns_[std::size_t(index.column())];
  const FieldDef& def = table_.FieldAt(std::size_t(field));
  if (column.shown && column.textLimit == 0 && !def.readOnly && !def.IsAutoInc() &&
      def.kind != FieldKind::Bytes) {
    result |= Qt::ItemIsEditable;
  }
  return result;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return false;
  // QVariant would spell a bool "true" or "false", which data would not take as checked.
  const QString text = value.typeId() == QMetaType::Bool
                           ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                           : value.toString();
  QString error;
  if (SetCellText(index, text, &error)) return true;
  // The message is empty when the cell is not editable or has no value; that refusal goes
  // unreported.
  if (!error.isEmpty() && errorSink_) errorSink_(error);
  return false;
}

}  // namespace waybook
