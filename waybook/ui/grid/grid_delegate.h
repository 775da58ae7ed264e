#pragma once
// Draws and edits the cells of a DataGrid: banded rows, the highlight of
// the selected rows and the current cell, the drop row, Boolean cells as
// check boxes and an icon before its name. In the cell editor Enter takes
// the text into the record (a value the field refuses keeps the editor
// open) and Escape cancels the record's edits.

#include <QStyledItemDelegate>

namespace waybook {

class DataGrid;

// Colours of the grids.
inline constexpr QRgb kBandColour = 0xFFDFF0F6;      // every second record
inline constexpr QRgb kDropRowColour = 0xFFC0C0C0;   // silver
inline constexpr QRgb kDropTextColour = 0xFF000080;  // navy

class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit GridDelegate(DataGrid* grid);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 signals:
  void RowCancelRequested();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  bool takeEditorText(QWidget* editor) const;

  DataGrid* grid_;
};

}  // namespace waybook
