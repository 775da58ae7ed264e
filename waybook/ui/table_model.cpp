/*
 * Presents a table's records to Qt views and carries cursor moves and cell edits back to the
 * table. Reads go straight to the table by row and resolved field position. Changes made through
 * the model run inside runOnTable, which holds back the table's events and then sends one update,
 * while events from elsewhere are handled as they come. The views are told of rows_, a stored
 * count that changes only inside a model reset once the model is built.
 */
#include "ui/table_model.h"

#include <algorithm>
#include <exception>

#include "ui/table_text.h"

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
  // Every column starts at -1, so with a closed table, or a field the table lacks, hasRecord
  // refuses the cell and it stays blank and read-only.
  fields_.assign(columns_.size(), -1);
  if (!table_.Active()) return;
  for (std::size_t c = 0; c < columns_.size(); ++c)
    fields_[c] = table_.FindField(columns_[c].field);
}

long TableModel::fieldOf(int column) const {
  return column >= 0 && std::size_t(column) < fields_.size() ? fields_[std::size_t(column)] : -1;
}

// The row is checked against both counts because the table can shrink before the model has caught
// up; a view may then still ask for a row that is gone.
bool TableModel::hasRecord(const QModelIndex& index) const {
  return index.isValid() && table_.Active() && index.row() < rows_ &&
         index.row() < table_.RecordCount() && fieldOf(index.column()) >= 0;
}

void TableModel::onTableEvent(TableEvent event) {
  // While runOnTable works, events are only noted; it reports them itself once the operation is
  // over.
  if (collecting_) {
    changed_ = changed_ || event == TableEvent::DataSetChanged;
    scrolled_ = scrolled_ || event == TableEvent::Scrolled;
    return;
  }
  if (event == TableEvent::StateChanged) return;
  // A change from outside may bring in different records even when their number is the same, so
  // the views are reset regardless of the count.
  if (event == TableEvent::DataSetChanged) refresh(false);
  emit CursorMoved(table_.Active() && !table_.IsEmpty() ? table_.RecNo() : -1);
}

// Another set of records (a category, a file) resets the views; the same
// records with new values (a post) only repaint, so an open cell editor and
// the selection survive.
void TableModel::refresh(bool keepRows) {
  resolveFields();
  const int count = table_.RecordCount();
  // With 40 rows before and after, the cells are repainted in place; if a post leaves 39, the
  // views must be reset.
  if (keepRows && count == rows_) {
    if (count > 0) emit dataChanged(index(0, 0), index(count - 1, columnCount() - 1));
    return;
  }
  beginResetModel();
  rows_ = count;
  endResetModel();
}

template <typename Operation>
bool TableModel::runOnTable(Operation&& operation) {
  collecting_ = true;
  changed_ = scrolled_ = false;
  std::string failure;
  bool ok = true;
  try {
    operation();
  } catch (const std::exception& e) {
    ok = false;
    failure = e.what();
  }
  // Collecting ends before any signal goes out, so table events caused by a receiver are handled
  // at once. The update also runs after a failure, since the operation may have moved the cursor
  // before it threw. The error is reported last, when the views already match the table.
  collecting_ = false;
  if (changed_) refresh(true);
  if (changed_ || scrolled_) {
    emit CursorMoved(table_.Active() && !table_.IsEmpty() ? table_.RecNo() : -1);
  }
  if (!ok && errorSink_) errorSink_(FromMessageText(failure));
  return ok;
}

bool TableModel::MoveCursor(int row) {
  if (!table_.Active() || row < 0 || row >= table_.RecordCount()) return false;
  // Staying on the current row leaves the table untouched and sends no signal.
  if (row == table_.RecNo()) return true;
  return runOnTable([&] { table_.SetRecNo(row); });
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!hasRecord(index)) return {};
  const auto field = std::size_t(fieldOf(index.column()));
  const GridColumn& column = columns_[std::size_t(index.column())];
  const Record& record = table_.PresentedRecord(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // A Boolean cell shows its check box only; the editor gets the text.
      if (role == Qt::DisplayRole && table_.FieldAt(field).kind == FieldKind::Boolean) return {};
      std::string text = table_.DisplayText(record, field);
      if (column.textLimit > 0 && text.size() > std::size_t(column.textLimit)) {
        text.resize(std::size_t(column.textLimit));
      }
      return FromTableText(text);
    }
    case Qt::CheckStateRole:
      if (table_.FieldAt(field).kind != FieldKind::Boolean) return {};
      // A null Boolean shows as unchecked, the same as false.
      return !record.IsNull(field) && record.Bool(field) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
      // The lookup gets the field's raw value, not the display text, which may be cut to the
      // column's limit.
      if (!iconLookup_ || column.field != iconField_ || record.IsNull(field)) return {};
      const QImage* icon = iconLookup_(record.Raw(field));
      return icon ? QVariant(*icon) : QVariant();
    }
    default:
      return {};
  }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return QString();  // the indicator column has no numbers
  if (section < 0 || std::size_t(section) >= columns_.size()) return {};
  return QString::fromStdString(columns_[std::size_t(section)].field);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = QAbstractTableModel::flags(index);
  if (!index.isValid()) return result;
  result |= Qt::ItemNeverHasChildren;
  const long field = fieldOf(index.column());
  if (field < 0) return result;
  const GridColumn& column = columns_[std::size_t(index.column())];
  const FieldDef& def = table_.FieldAt(std::size_t(field));
  // A column with a text limit is not editable: its editor would receive the shortened text, and
  // posting that would lose the rest.
  if (column.shown && column.textLimit == 0 && !def.readOnly && !def.IsAutoInc() &&
      def.kind != FieldKind::Bytes) {
    result |= Qt::ItemIsEditable;
  }
  return result;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !hasRecord(index) || !(flags(index) & Qt::ItemIsEditable)) {
    return false;
  }
  const auto field = std::size_t(fieldOf(index.column()));
  // A Boolean value is turned into the words "True" or "False", because the table takes every edit
  // as text.
  const std::string text = value.typeId() == QMetaType::Bool ? (value.toBool() ? "True" : "False")
                                                             : ToTableText(value.toString());
  return runOnTable([&] {
    // The cursor moves first because Edit and Post work on the current record. The move stays
    // outside the inner try: if it throws, this edit has not begun and there is nothing to cancel.
    table_.SetRecNo(index.row());
    table_.Edit();
    try {
      table_.SetAsString(field, text);
      table_.Post();
    } catch (...) {
      // A refused value or post must not leave the record in edit state. Rethrowing lets
      // runOnTable pass the message to the error sink and return false to the view.
      table_.Cancel();
      throw;
    }
  });
}

}  // namespace waybook
