#pragma once
// The program's object on the map page's web channel: what the page reports
// (the view after a pan or zoom, clicks, drags, placed marks) arrives here as
// calls and leaves as signals. Numbers come as the page's numbers (doubles);
// point lists as JSON text.

#include <QObject>
#include <QString>

namespace waybook {

class MapBridge : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  Q_INVOKABLE void viewChanged(double west, double south, double east, double north, int zoom,
                               int width, int height) {
    emit ViewChanged(west, south, east, north, zoom, width, height);
  }
  Q_INVOKABLE void viewDrawn(int seq) { emit ViewDrawn(seq); }
  Q_INVOKABLE void markClicked(double id) { emit MarkClicked(id); }
  // `version` and `generation` name the mark's record and the table data
  // as the page had them: an edit of anything older is refused.
  Q_INVOKABLE void pointMoved(double id, double lat, double lon, double version,
                              double generation) {
    emit PointMoved(id, lat, lon, version, generation);
  }
  Q_INVOKABLE void verticesEdited(double id, const QString& points, double version,
                                  double generation) {
    emit VerticesEdited(id, points, version, generation);
  }
  Q_INVOKABLE void markPlaced(const QString& kind, const QString& points) {
    emit MarkPlaced(kind, points);
  }
  Q_INVOKABLE void placingCancelled() { emit PlacingCancelled(); }

 signals:
  void ViewChanged(double west, double south, double east, double north, int zoom, int width,
                   int height);
  void ViewDrawn(int seq);
  void MarkClicked(double id);
  void PointMoved(double id, double lat, double lon, double version, double generation);
  void VerticesEdited(double id, const QString& points, double version, double generation);
  void MarkPlaced(const QString& kind, const QString& points);
  void PlacingCancelled();
};

}  // namespace waybook
