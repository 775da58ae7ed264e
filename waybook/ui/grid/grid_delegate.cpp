#include "ui/grid/grid_delegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "ui/grid/data_grid.h"

namespace waybook {
namespace {

constexpr int kTextIndent = 2;

void drawCheckBox(QPainter& painter, const QStyleOptionViewItem& option, const QRect& cell,
                  bool checked) {
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  QStyleOptionButton box;
  box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
  const QRect inner = cell.adjusted(1, 1, -1, -1);
  const int side = std::min(
      {style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget), inner.width(), inner.height()});
  box.rect = QRect(0, 0, side, side);
  box.rect.moveCenter(inner.center());
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, widget);
}

}  // namespace

GridDelegate::GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const TableModel& model = grid_->Model();
  const QPalette& palette = option.palette;
  const bool highlighted =
      (option.state & QStyle::State_Selected) || index == grid_->currentIndex();
  QColor background = palette.color(QPalette::Base);
  QColor text = palette.color(QPalette::Text);
  bool ownColour = true;
  if (highlighted) {
    background = palette.color(QPalette::Highlight);
    text = palette.color(QPalette::HighlightedText);
    ownColour = false;
  } else if (index.row() + 1 == grid_->DropRow()) {
    background = QColor(kDropRowColour);
    text = QColor(kDropTextColour);
    ownColour = false;
  } else if ((index.row() + 1) % 2 == 0) {
    background = QColor(kBandColour);
    ownColour = false;
  }

  painter->save();
  const QRect cell = option.rect;
  if (model.IsBooleanColumn(index.column())) {
    if (ownColour) background = palette.color(QPalette::Button);
    painter->fillRect(cell, background);
    drawCheckBox(*painter, option, cell,
                 index.data(Qt::CheckStateRole).toInt() == int(Qt::Checked));
    painter->restore();
    return;
  }
  painter->fillRect(cell, background);
  QRect textRect = cell;
  if (const QImage* icon = model.IconAt(index)) {
    // The icon as it is, also in a selected row, in a square of the
    // cell's height; the name follows it.
    const QRect square(cell.left(), cell.top(), cell.height(), cell.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(square, *icon);
    textRect.setLeft(square.right() + 1);
  }
  painter->setClipRect(textRect);
  painter->setPen(text);
  painter->setFont(option.font);
  // A cell is one line: line breaks of a description show as spaces.
  QString shown = index.data(Qt::DisplayRole).toString();
  shown.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
  painter->drawText(textRect.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    shown);
  painter->restore();
}

// The editor gets the cell's text once; later repaints of the row (the
// record entering edit state) leave what the user typed alone.
void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  static const char* const kFilled = "waybookFilled";
  if (editor->property(kFilled).toBool()) return;
  editor->setProperty(kFilled, true);
  QStyledItemDelegate::setEditorData(editor, index);
}

// Leaving the editor in any other way than Enter or Escape (Tab, a click
// elsewhere) takes its text too; a refused value is reported then.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
  takeEditorText(editor);
}

// A value the field refuses is reported; the record stays as it was.
bool GridDelegate::takeEditorText(QWidget* editor) const {
  const auto* line = qobject_cast<QLineEdit*>(editor);
  const QModelIndex index = grid_->currentIndex();
  if (line == nullptr || !index.isValid()) return true;
  if (line->text() == index.data(Qt::EditRole).toString()) return true;
  QString error;
  if (grid_->Model().SetCellText(index, line->text(), &error)) return true;
  grid_->Model().ReportError(error);
  return false;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (takeEditorText(editor)) emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
      case Qt::Key_Escape:
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        emit RowCancelRequested();
        return true;
      default:
        break;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace waybook
