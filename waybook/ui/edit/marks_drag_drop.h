#pragma once
// Dragging marks from a window's marks grid onto a category of a categories
// grid: within one window the selected marks move to that category, from
// another window of the program they are copied into it. The drag carries a
// private MIME type naming the source window; a drop that does not come
// from a marks grid of this program is refused.

#include <QByteArray>
#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;

namespace waybook {

class DataGrid;

inline constexpr const char* kMarksMimeType = "application/x-waybook-marks";

// The data of a drag of marks: "<process id>:<window id>", so that a drop
// from another process of this program is told apart.
QByteArray MarksDragOrigin(std::uintptr_t windowId);

class MarksDragDrop : public QObject {
  Q_OBJECT

 public:
  // Finds the marks grid of the program's window with this id, or nullptr.
  using FindMarksGrid = std::function<DataGrid*(std::uintptr_t windowId)>;
  // Reports an error that ended a drop.
  using ErrorReport = std::function<void(const std::exception& error)>;

  MarksDragDrop(DataGrid& grCats, DataGrid& grMarks, std::uintptr_t windowId,
                FindMarksGrid findMarksGrid, ErrorReport report, QObject* parent = nullptr);

  int FDropRow() const { return FDropRow_; }
  QPoint FDragStart() const { return FDragStart_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void GRMarksMouseDown(const QMouseEvent& event);
  // True when a drag began (and has ended).
  bool GRMarksMouseMove(const QMouseEvent& event);
  void GRMarksEndDrag();
  void GRMarksMouseUp();
  // The marks grid a drag comes from, when it is one of this program's.
  DataGrid* dragSource(const QDropEvent& event) const;
  void GrCatsDragOver(QDragMoveEvent& event);
  void GrCatsDragDrop(QDropEvent& event);
  void setDropRow(int row);

  DataGrid& GrCats_;
  DataGrid& GRMarks_;
  std::uintptr_t windowId_;
  FindMarksGrid findMarksGrid_;
  ErrorReport report_;
  // Compared by address only: the filter may see events while the grids
  // are being destroyed.
  QWidget* marksViewport_;
  QWidget* catsViewport_;
  int FDropRow_ = 0;
  QPoint FDragStart_;
};

}  // namespace waybook
