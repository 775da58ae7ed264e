#pragma once
// The program's object on the map page's web channel: what the page reports
// (the view after a pan or zoom, clicks, drags, placed marks) arrives here as
// calls and leaves as signals. Numbers come as the page's numbers (doubles);
// point lists as JSON text. Every call is checked first: numbers finite and
// within the map's range, ids and versions whole numbers, texts of bounded
// length, a known kind of shape; a call that fails a check is ignored
// (whether an id names a mark is for the receiver to check).

#include <QObject>
#include <QString>

#include <cstdint>

namespace waybook {

// The map's range: latitudes of the globe, longitudes up to a hundred turns
// of it either way (the map repeats the world as it is panned).
inline constexpr double kMapMaxLat = 90;
inline constexpr double kMapMaxLon = 36000;
inline constexpr int kMapMaxZoom = 30;
inline constexpr int kMapMaxPixels = 100000;
// The longest point list the page may send (about 200,000 vertices).
inline constexpr qsizetype kMapMaxPointsText = 16 * 1024 * 1024;

bool InMapRange(double lat, double lon);

class MapBridge : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  Q_INVOKABLE void viewChanged(double west, double south, double east, double north, int zoom,
                               int width, int height);
  Q_INVOKABLE void viewDrawn(int seq) { emit ViewDrawn(seq); }
  Q_INVOKABLE void markClicked(double id);
  // `version` and `generation` name the mark's record and the table data
  // as the page had them: an edit of anything older is refused.
  Q_INVOKABLE void pointMoved(double id, double lat, double lon, double version, double generation);
  Q_INVOKABLE void verticesEdited(double id, const QString& points, double version,
                                  double generation);
  Q_INVOKABLE void markPlaced(const QString& kind, const QString& points);
  Q_INVOKABLE void placingCancelled() { emit PlacingCancelled(); }
  // A rectangle drawn on the map (Ctrl and a drag); its longitudes as the
  // map gives them, which may pass +-180.
  Q_INVOKABLE void areaSelected(double south, double west, double north, double east);

 signals:
  void ViewChanged(double west, double south, double east, double north, int zoom, int width,
                   int height);
  void ViewDrawn(int seq);
  void MarkClicked(std::int64_t id);
  void PointMoved(std::int64_t id, double lat, double lon, double version, double generation);
  void VerticesEdited(std::int64_t id, const QString& points, double version, double generation);
  void MarkPlaced(const QString& kind, const QString& points);
  void PlacingCancelled();
  void AreaSelected(double south, double west, double north, double east);
};

}  // namespace waybook
