#pragma once
// The collection on the map: every mark of the shown categories, clustered
// where they crowd, answered view by view from a spatial index that follows
// every change of the marks table; the current mark highlighted and
// editable there (a point dragged, vertices dragged, inserted, deleted), and
// new marks placed by clicks. Each change on the map is one step of the edit
// history. The tool bar's "Fit" items fit the view to bounds the index
// computes, and a rectangle drawn with Ctrl and a drag makes the marks
// inside it the marks grid's rows. Nothing of this is made before the map is
// first shown.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "database/project/mark_geometry.h"
#include "database/project/project.h"
#include "database/spatial/mark_index.h"
#include "ui/edit/edit_history.h"
#include "ui/map/map_bridge.h"
#include "ui/map/map_panel.h"

namespace waybook {

// A mark as the page had it when it was edited there.
struct MapMarkVersion {
  std::int64_t id = 0;
  double bookmark = 0;
  double generation = 0;
};

class MarksOnMap : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    // Makes the mark and its category current in the grids.
    std::function<void(std::int64_t id)> goToMark;
    // A mark placed on the map: inserts it in the current category.
    std::function<void(TMarkShape shape, const std::vector<GeoPoint>& points)> placeMark;
    std::function<void(const std::exception&)> errors;
    // The records of the marks grid's selected rows.
    std::function<std::vector<DataTable::Bookmark>()> selectedMarks;
    // The marks inside a rectangle drawn on the map: shown as the marks
    // grid's rows, all selected.
    std::function<void(const std::vector<DataTable::Bookmark>& records)> showArea;
  };

  MarksOnMap(MapPanel& panel, MarksProject& project, EditHistory& history, Hooks hooks,
             QObject* parent = nullptr);
  ~MarksOnMap() override;

  // Starts placing a new mark of that shape by clicks, showing the map first
  // when it is hidden.
  void StartPlacing(TMarkShape shape);
  // The view fitted to the marks the map shows, to the current category's
  // marks, or to the marks of the selected rows (the current mark when no
  // row is selected); nothing when they have no points.
  void FitAll();
  void FitCategory();
  void FitSelection();

  // For tests and benchmarks: the index once made, and the last view drawn.
  MarkIndex* Index() const { return index_.get(); }
  MapBridge& Bridge() { return bridge_; }

 signals:
  // The page drew the answer numbered `seq`.
  void viewDrawn(int seq);

 private:
  void started();
  void viewChanged(double west, double south, double east, double north, int zoom);
  void scheduleAnswer();
  void answer();
  void scheduleCurrent();
  void sendCurrent();
  void sendIcons();
  DataTable::Bookmark editedMark(const MapMarkVersion& version);
  void pointMoved(const MapMarkVersion& version, double lat, double lon);
  void verticesEdited(const MapMarkVersion& version, const QString& points);
  void markPlaced(const QString& kind, const QString& points);
  void areaSelected(const GeoBounds& area);
  void fitTo(const std::optional<GeoBounds>& bounds);
  // The record being inserted, drawn as the current mark when it has points
  // (a mark just placed on the map); false when it has none.
  bool sendInserted();
  // Runs an edit of the marks table; an error it throws is reported.
  void change(const std::function<void()>& edit);
  std::vector<std::int64_t> shownCategories() const;
  std::optional<std::int64_t> currentMarkId() const;

  MapPanel& panel_;
  MarksProject& project_;
  EditHistory& history_;
  Hooks hooks_;
  MapBridge bridge_;
  std::unique_ptr<MarkIndex> index_;
  std::optional<ViewRequest> view_;
  int seq_ = 0;
  bool answerQueued_ = false;
  bool currentQueued_ = false;
  std::optional<std::int64_t> currentId_;
  // The current mark when the last answer was asked for: it is given singly.
  std::optional<std::int64_t> answeredCurrent_;
  // The record being inserted is drawn as the current mark: the mark made
  // current after it does not move the map.
  bool insertedShown_ = false;
  // The point mark marker 0 was set on by a double click, and where it was.
  std::optional<std::int64_t> markerMark_;
  MapLatLng markerAt_;
  // Placing asked for while the map was hidden or loading.
  std::optional<TMarkShape> placeWhenMade_;
  ListenerHandle marksListener_;
  ListenerHandle catsListener_;
};

}  // namespace waybook
