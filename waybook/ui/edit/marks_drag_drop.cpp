#include "ui/edit/marks_drag_drop.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <exception>

#include "database/project/mark_transfer.h"
#include "ui/grid/data_grid.h"

namespace waybook {
namespace {

constexpr int kDragThreshold = 10;  // pixels; a move of more begins a drag

}  // namespace

QByteArray MarksDragOrigin(std::uintptr_t windowId) {
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
         QByteArray::number(quint64(windowId));
}

MarksDragDrop::MarksDragDrop(DataGrid& grCats, DataGrid& grMarks, std::uintptr_t windowId,
                             FindMarksGrid findMarksGrid, ErrorReport report, QObject* parent)
    : QObject(parent),
      GrCats_(grCats),
      GRMarks_(grMarks),
      windowId_(windowId),
      findMarksGrid_(std::move(findMarksGrid)),
      report_(std::move(report)),
      marksViewport_(grMarks.viewport()),
      catsViewport_(grCats.viewport()) {
  marksViewport_->installEventFilter(this);
  catsViewport_->installEventFilter(this);
  catsViewport_->setAcceptDrops(true);
  GrCats_.SetDropRowSource([this] { return FDropRow_; });
}

bool MarksDragDrop::eventFilter(QObject* watched, QEvent* event) {
  if (watched == marksViewport_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        GRMarksMouseDown(*static_cast<QMouseEvent*>(event));
        break;
      case QEvent::MouseMove:
        if (GRMarksMouseMove(*static_cast<QMouseEvent*>(event))) return true;
        break;
      case QEvent::MouseButtonRelease:
        GRMarksMouseUp();
        break;
      default:
        break;
    }
  } else if (watched == catsViewport_) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
        GrCatsDragOver(*static_cast<QDragMoveEvent*>(event));
        return true;
      case QEvent::DragLeave:
        setDropRow(-1);
        return true;
      case QEvent::Drop:
        GrCatsDragDrop(*static_cast<QDropEvent*>(event));
        return true;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void MarksDragDrop::GRMarksMouseDown(const QMouseEvent& event) {
  FDragStart_ = event.position().toPoint();
}

// A drag begins with the left button held, after a move of more than 10
// pixels in either direction, over a record of the grid, with the cell
// editor closed.
bool MarksDragDrop::GRMarksMouseMove(const QMouseEvent& event) {
  const QPoint point = event.position().toPoint();
  if (!(event.buttons() & Qt::LeftButton)) return false;
  if (std::abs(point.x() - FDragStart_.x()) <= kDragThreshold &&
      std::abs(point.y() - FDragStart_.y()) <= kDragThreshold) {
    return false;
  }
  if (GRMarks_.GridColumnAt(point) < 0 || GRMarks_.GridRowAt(point) < 1 || GRMarks_.Editing()) {
    return false;
  }
  FDragStart_ = point;
  auto* data = new QMimeData;
  data->setData(QString::fromUtf8(kMarksMimeType), MarksDragOrigin(windowId_));
  auto* drag = new QDrag(&GRMarks_);
  drag->setMimeData(data);
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  GRMarksEndDrag();
  return true;
}

void MarksDragDrop::GRMarksEndDrag() { FDropRow_ = -1; }

void MarksDragDrop::GRMarksMouseUp() { FDropRow_ = -1; }

DataGrid* MarksDragDrop::dragSource(const QDropEvent& event) const {
  const QMimeData* data = event.mimeData();
  const QString type = QString::fromUtf8(kMarksMimeType);
  if (data == nullptr || !data->hasFormat(type)) return nullptr;
  const QList<QByteArray> origin = data->data(type).split(':');
  if (origin.size() != 2 || origin[0].toLongLong() != QCoreApplication::applicationPid()) {
    return nullptr;
  }
  bool ok = false;
  const quint64 windowId = origin[1].toULongLong(&ok);
  if (!ok) return nullptr;
  DataGrid* grid = findMarksGrid_(std::uintptr_t(windowId));
  if (grid == nullptr || grid->Model().Table().Name() != "CDMarks") return nullptr;
  // Within a drag of this process Qt knows the widget it started from.
  if (event.source() != nullptr && event.source() != grid) return nullptr;
  return grid;
}

// Only a marks grid of this program, and only over a data cell. Drags of
// anything else are not followed at all.
void MarksDragDrop::GrCatsDragOver(QDragMoveEvent& event) {
  DataGrid* source = dragSource(event);
  if (source == nullptr) {
    event.ignore();
    return;
  }
  const QPoint point = event.position().toPoint();
  const int row = GrCats_.GridRowAt(point);
  const int column = GrCats_.GridColumnAt(point);
  const bool onCell = column > 0 && row > 0;
  if (event.type() == QEvent::DragEnter) {
    // Entering is allowed anywhere over the grid, so that the moves that
    // follow are seen; each one decides for its own cell.
    static_cast<QDragEnterEvent&>(event).acceptProposedAction();
  }
  if (onCell) {
    event.setDropAction(source == &GRMarks_ ? Qt::MoveAction : Qt::CopyAction);
    event.accept();
  } else if (event.type() != QEvent::DragEnter) {
    event.ignore();
  }
  setDropRow(row);
}

void MarksDragDrop::setDropRow(int row) {
  if (row == FDropRow_) return;
  FDropRow_ = row;
  catsViewport_->repaint();
}

// The target category is read from its row; the categories' cursor stays
// where it is, so the marks grid keeps showing its category and the
// selected rows stay valid. Display updates are suspended for the drop and
// resumed also when an error ends it.
void MarksDragDrop::GrCatsDragDrop(QDropEvent& event) {
  const QPoint point = event.position().toPoint();
  const int row = GrCats_.GridRowAt(point);
  DataGrid* source = dragSource(event);
  if (source == nullptr || row <= 0 || GrCats_.GridColumnAt(point) <= 0) {
    event.ignore();
    return;
  }
  TableModel& cats = GrCats_.Model();
  DataTable& catsTable = cats.Table();
  DataTable& marks = GRMarks_.Model().Table();
  const DataTable::Bookmark target = cats.BookmarkAt(row - 1);
  const bool moving = source == &GRMarks_;
  event.setDropAction(moving ? Qt::MoveAction : Qt::CopyAction);
  event.accept();
  try {
    const int position = catsTable.PresentedIndexOf(target);
    if (position < 0) return;
    const std::int64_t categoryId = catsTable.PresentedRecord(position).Int(catsTable.Field("id"));
    // An edit in progress in the source is posted first, so that the
    // selection names the records as they are stored.
    if (!source->Model().PostRecord()) return;
    const std::vector<DataTable::Bookmark> records = source->SelectedBookmarks();
    DisplaySuspension catsSuspended(catsTable);
    try {
      if (moving) {
        DisplaySuspension marksSuspended(marks);
        MoveMarksToCategory(marks, records, categoryId);
      } else {
        DisplaySuspension sourceSuspended(source->Model().Table());
        DisplaySuspension marksSuspended(marks);
        CopyMarksToCategory(source->Model().Table(), records, marks, categoryId);
      }
    } catch (...) {
      // The drop ends on the target category.
      if (const int at = catsTable.PresentedIndexOf(target); at >= 0) catsTable.SetRecNo(at);
      throw;
    }
  } catch (const std::exception& error) {
    report_(error);
  }
}

}  // namespace waybook
