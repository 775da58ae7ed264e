#pragma once
// The status bar's note of the current mark: its kind and what it measures,
// "Point 55.910202, 55.453406", "Path, 61 points, 12.43 km",
// "Area, 8 points, 3.27 km² (perimeter 7.9 km)".

#include <QLabel>
#include <QString>

#include "database/project/mark_measure.h"
#include "database/table/data_table.h"

class QMainWindow;

namespace waybook {

// The note's text for a mark's measures.
QString MarkMeasureText(const TMarkMeasure& measure);

class MarkMeasureLabel : public QLabel {
  Q_OBJECT

 public:
  // Follows the current record of `marks`, which must outlive the label;
  // the label sits in the window's status bar.
  MarkMeasureLabel(QMainWindow& window, DataTable& marks);

 private:
  void refresh();

  DataTable& marks_;
  ListenerHandle listener_;
  bool refreshPending_ = false;
};

}  // namespace waybook
