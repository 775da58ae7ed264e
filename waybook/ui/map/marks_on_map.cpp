#include "ui/map/marks_on_map.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>

#include "database/datapacket/cp1251.h"
#include "ui/grid/table_text.h"
#include "ui/map/map_mark_edits.h"
#include "ui/map/map_script.h"

namespace waybook {
namespace {

// Icons are drawn at most this many pixels wide or high.
constexpr int kIconPixels = 32;

std::optional<TMarkShape> ShapeOfKind(const QString& kind) {
  if (kind == QLatin1StringView("p")) return TMarkShape::msPoint;
  if (kind == QLatin1StringView("l")) return TMarkShape::msPolyline;
  if (kind == QLatin1StringView("a")) return TMarkShape::msPolygon;
  return std::nullopt;
}

// The page's point list, [[lat, lon], ...], each point within the map's
// range or one of `stored` (a vertex the map left where it was keeps its
// place, whatever it holds); nothing when it is not that.
std::optional<std::vector<GeoPoint>> ParsePoints(const QString& json,
                                                 const std::vector<GeoPoint>& stored = {}) {
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
  if (!document.isArray()) return std::nullopt;
  std::vector<GeoPoint> points;
  for (const QJsonValue& value : document.array()) {
    const QJsonArray pair = value.toArray();
    if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble()) return std::nullopt;
    const GeoPoint point{pair[0].toDouble(), pair[1].toDouble()};
    if (!InMapRange(point.lat, point.lon) &&
        std::none_of(stored.begin(), stored.end(),
                     [&](const GeoPoint& p) { return p.lat == point.lat && p.lon == point.lon; })) {
      return std::nullopt;
    }
    points.push_back(point);
  }
  return points;
}

// A mark has the points its shape needs, or keeps as many as it had.
bool EnoughPoints(TMarkShape shape, std::size_t count, std::size_t had = 0) {
  const std::size_t needed = shape == TMarkShape::msPolygon    ? 3
                             : shape == TMarkShape::msPolyline ? 2
                                                               : 1;
  return count >= needed || (had > 0 && count >= had);
}

TArrayExtended StoredPoints(const DataTable& marks, DataTable::Bookmark mark) {
  const Record& record = marks.RecordAt(mark);
  const std::size_t field = marks.Field("lonlatarr");
  return DecodeMarkPoints(record.IsNull(field) ? std::string_view() : record.Raw(field));
}

TMarkShape StoredShape(const DataTable& marks, DataTable::Bookmark mark) {
  return MarkShape(StoredPoints(marks, mark));
}

QString MarkName(const DataTable& marks, DataTable::Bookmark mark) {
  const Record& record = marks.RecordAt(mark);
  const std::size_t field = marks.Field("name");
  return record.IsNull(field) ? QString() : FromTableText(std::string(record.Raw(field)));
}

}  // namespace

MarksOnMap::MarksOnMap(MapPanel& panel, MarksProject& project, EditHistory& history, Hooks hooks,
                       QObject* parent)
    : QObject(parent),
      panel_(panel),
      project_(project),
      history_(history),
      hooks_(std::move(hooks)) {
  panel_.SetBridge(bridge_);
  connect(&panel_, &MapPanel::mapCreated, this, &MarksOnMap::started);
  connect(&panel_, &MapPanel::marksModeChanged, this, &MarksOnMap::scheduleAnswer);
  connect(&bridge_, &MapBridge::ViewChanged, this,
          [this](double west, double south, double east, double north, int zoom, int, int) {
            viewChanged(west, south, east, north, zoom);
          });
  connect(&bridge_, &MapBridge::ViewDrawn, this, &MarksOnMap::viewDrawn);
  // A click on a mark the program does not know is ignored.
  connect(&bridge_, &MapBridge::MarkClicked, this, [this](std::int64_t id) {
    if (index_ && index_->BookmarkOf(id) != DataTable::kNoBookmark) {
      change([&] { hooks_.goToMark(id); });
    }
  });
  connect(&bridge_, &MapBridge::PointMoved, this,
          [this](std::int64_t id, double lat, double lon, double version, double generation) {
            pointMoved({id, version, generation}, lat, lon);
          });
  connect(&bridge_, &MapBridge::VerticesEdited, this,
          [this](std::int64_t id, const QString& points, double version, double generation) {
            verticesEdited({id, version, generation}, points);
          });
  connect(&bridge_, &MapBridge::MarkPlaced, this, &MarksOnMap::markPlaced);
  connect(&bridge_, &MapBridge::AreaSelected, this,
          [this](double south, double west, double north, double east) {
            areaSelected({south, west, north, east});
          });
  connect(&panel_.FitAllAction(), &QAction::triggered, this, &MarksOnMap::FitAll);
  connect(&panel_.FitCategoryAction(), &QAction::triggered, this, &MarksOnMap::FitCategory);
  connect(&panel_.FitSelectionAction(), &QAction::triggered, this, &MarksOnMap::FitSelection);
  connect(&panel_, &MapPanel::markerPlaced, this, [this] {
    markerMark_ = currentMarkId();
    markerAt_ = panel_.Items().marker.position;
  });

  marksListener_ = project_.CDMarks().Subscribe([this](TableEvent event) {
    if (event == TableEvent::DataSetChanged) scheduleAnswer();
    scheduleCurrent();
  });
  catsListener_ = project_.CDCats().Subscribe([this](TableEvent event) {
    if (event == TableEvent::DataSetChanged || !panel_.AllMarks()) scheduleAnswer();
  });
}

MarksOnMap::~MarksOnMap() = default;

void MarksOnMap::StartPlacing(TMarkShape shape) {
  if (!panel_.MapShown()) {
    placeWhenMade_ = shape;
    panel_.Show1Click();
    return;
  }
  if (panel_.MapCreated()) {
    panel_.Run(QStringLiteral("MarksPlace('%1');").arg(QChar::fromLatin1(ShapeLetter(shape))));
  } else {
    placeWhenMade_ = shape;  // the page is still loading
  }
}

// The map was made (again): the index is built the first time, then the
// page gets the icons, asks for its first view and shows the current mark.
void MarksOnMap::started() {
  change([&] {
    if (!index_) index_ = std::make_unique<MarkIndex>(project_.CDMarks());
  });
  sendIcons();
  panel_.Run(QStringLiteral("MarksStart(true);"));
  // The map opens at its designed view; it follows the current mark from
  // the next one on.
  currentId_ = currentMarkId();
  sendCurrent();
  if (const std::optional<TMarkShape> shape = std::exchange(placeWhenMade_, std::nullopt)) {
    StartPlacing(*shape);
  }
}

void MarksOnMap::sendIcons() {
  QString script = QStringLiteral("MarksSetIcons([");
  for (const IconImage& icon : project_.IconImages()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.image.save(&buffer, "PNG");
    QSize size = icon.image.size();
    if (size.width() > kIconPixels || size.height() > kIconPixels) {
      size.scale(kIconPixels, kIconPixels, Qt::KeepAspectRatio);
    }
    script += QStringLiteral("{url:'data:image/png;base64,%1',w:%2,h:%3},")
                  .arg(QString::fromLatin1(png.toBase64()))
                  .arg(std::max(1, size.width()))
                  .arg(std::max(1, size.height()));
  }
  script += QStringLiteral("]);");
  panel_.Run(script);
}

// Views reported faster than they are answered (a wheel turned, a map
// dragged) are answered once, for the last.
void MarksOnMap::viewChanged(double west, double south, double east, double north, int zoom) {
  view_ = ViewRequest::Of(west, south, east, north, zoom);
  scheduleAnswer();
}

void MarksOnMap::scheduleAnswer() {
  if (answerQueued_ || !view_) return;
  answerQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    answerQueued_ = false;
    answer();
  });
}

std::vector<std::int64_t> MarksOnMap::shownCategories() const {
  const DataTable& cats = project_.CDCats();
  std::vector<std::int64_t> shown;
  if (!cats.Active() || cats.IsEmpty()) return shown;
  const std::size_t id = cats.Field("id");
  if (!panel_.AllMarks()) {
    if (cats.State() != TableState::Insert) shown.push_back(cats.AsInteger(id));
    return shown;
  }
  const std::size_t visible = cats.Field("visible");
  for (const std::uint32_t row : cats.IndexOrder()) {
    const Record& record = cats.RecordAt(row + 1);
    if (!record.IsNull(visible) && record.Bool(visible) && !record.IsNull(id)) {
      shown.push_back(record.Int(id));
    }
  }
  return shown;
}

void MarksOnMap::answer() {
  if (!view_ || !index_ || !panel_.MapCreated()) return;
  change([&] {
    ViewRequest request = *view_;
    request.categories = shownCategories();
    answeredCurrent_ = currentMarkId();
    request.alone = answeredCurrent_;
    const ViewAnswer found = index_->Query(request);
    std::string json;
    AppendViewJson(json, found, [this](std::string_view picname) {
      return int(project_.IconImages().IndexOf(picname));
    });
    QString script;
    script.reserve(qsizetype(json.size()) + 32);
    script += QLatin1StringView("MarksShow(");
    script += QString::fromUtf8(json.data(), qsizetype(json.size()));
    script += QStringLiteral(",%1,%2);").arg(++seq_).arg(project_.CDMarks().DataGeneration());
    panel_.Run(script);
  });
}

void MarksOnMap::scheduleCurrent() {
  if (currentQueued_ || !panel_.MapCreated()) return;
  currentQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    currentQueued_ = false;
    sendCurrent();
  });
}

// The current mark, highlighted and drawn above the clusters (the next
// answer gives it singly); the map goes to it when another mark became
// current and none of it is in view, unless the one before was a new mark
// placed on the map. Marker 0 follows the point mark it was set on.
void MarksOnMap::sendCurrent() {
  if (!panel_.MapCreated()) return;
  const DataTable& marks = project_.CDMarks();
  const std::optional<std::int64_t> current = currentMarkId();
  if (current != answeredCurrent_) scheduleAnswer();
  if (!current) {
    currentId_.reset();
    if (sendInserted()) return;
    insertedShown_ = false;
    panel_.Run(QStringLiteral("MarksSetCurrent(null,false);"));
    return;
  }
  const std::int64_t id = *current;
  const std::size_t pointsField = marks.Field("lonlatarr");
  const TArrayExtended points =
      marks.IsNull(pointsField) ? TArrayExtended() : DecodeMarkPoints(marks.AsBytes(pointsField));
  const TMarkShape shape = MarkShape(points);
  if (!AllFinite(points)) {
    // No map can show it (an 80-bit value beyond a double), nor edit it.
    currentId_ = id;
    panel_.Run(QStringLiteral("MarksSetCurrent(null,false);"));
    return;
  }
  const bool pan = currentId_ != id && !insertedShown_;
  currentId_ = id;
  insertedShown_ = false;
  if (shape == TMarkShape::msPoint && markerMark_ == id && panel_.Items().marker.visible) {
    const MapLatLng at{points.front().Lat, points.front().Lon};
    if (at != markerAt_) {
      markerAt_ = at;
      panel_.MoveMarker(at);
    }
  }
  std::string json =
      "MarksSetCurrent({id:" + std::to_string(id) + ",v:" + std::to_string(marks.GetBookmark()) +
      ",g:" + std::to_string(marks.DataGeneration()) + ",k:'" + ShapeLetter(shape) + "',p:";
  AppendJsonPoints(json, EditablePoints(points, shape));
  json += pan ? "},true);" : "},false);";
  panel_.Run(QString::fromLatin1(json));
}

bool MarksOnMap::sendInserted() {
  const DataTable& marks = project_.CDMarks();
  if (!marks.Active() || marks.State() != TableState::Insert) return false;
  const std::size_t pointsField = marks.Field("lonlatarr");
  if (marks.IsNull(pointsField)) return false;
  const TArrayExtended points = DecodeMarkPoints(marks.AsBytes(pointsField));
  if (points.empty() || !AllFinite(points)) return false;
  const TMarkShape shape = MarkShape(points);
  std::string json = "MarksSetCurrent({id:null,fresh:true,k:'";
  json += ShapeLetter(shape);
  json += "',p:";
  AppendJsonPoints(json, EditablePoints(points, shape));
  json += "},false);";
  panel_.Run(QString::fromLatin1(json));
  insertedShown_ = true;
  return true;
}

void MarksOnMap::FitAll() {
  if (index_) change([&] { fitTo(index_->BoundsOfCategories(shownCategories())); });
}

void MarksOnMap::FitCategory() {
  const DataTable& cats = project_.CDCats();
  if (!index_ || !cats.Active() || cats.IsEmpty() || cats.State() == TableState::Insert) return;
  change([&] { fitTo(index_->BoundsOfCategories({cats.AsInteger(cats.Field("id"))})); });
}

void MarksOnMap::FitSelection() {
  if (!index_) return;
  change([&] {
    std::vector<DataTable::Bookmark> records =
        hooks_.selectedMarks ? hooks_.selectedMarks() : std::vector<DataTable::Bookmark>();
    const DataTable& marks = project_.CDMarks();
    if (records.empty() && currentMarkId()) records.push_back(marks.GetBookmark());
    fitTo(index_->BoundsOfRecords(records));
  });
}

void MarksOnMap::fitTo(const std::optional<GeoBounds>& bounds) {
  if (bounds) panel_.FitView(bounds->south, bounds->west, bounds->north, bounds->east);
}

// The marks of the shown categories wholly inside the rectangle.
void MarksOnMap::areaSelected(const GeoBounds& area) {
  if (!index_ || !hooks_.showArea) return;
  change([&] { hooks_.showArea(index_->MarksWithin(area, shownCategories())); });
}

std::optional<std::int64_t> MarksOnMap::currentMarkId() const {
  const DataTable& marks = project_.CDMarks();
  if (!marks.Active() || marks.IsEmpty() || marks.State() == TableState::Insert)
    return std::nullopt;
  return marks.AsInteger(marks.Field("id"));
}

void MarksOnMap::change(const std::function<void()>& edit) {
  try {
    edit();
  } catch (const std::exception& error) {
    if (hooks_.errors) hooks_.errors(error);
  }
}

// The mark an edit from the page is for, when the page had its current
// version: a mark changed meanwhile (by an undo, a drop not yet answered, an
// open of other tables) is left alone and drawn again as it is now.
DataTable::Bookmark MarksOnMap::editedMark(const MapMarkVersion& version) {
  DataTable& marks = project_.CDMarks();
  const DataTable::Bookmark mark = index_ ? index_->BookmarkOf(version.id) : DataTable::kNoBookmark;
  if (mark == DataTable::kNoBookmark || double(mark) != version.bookmark ||
      double(marks.DataGeneration()) != version.generation) {
    return DataTable::kNoBookmark;
  }
  // An edit typed in the grid is posted first, as a step of its own.
  marks.CheckBrowseMode();
  history_.CloseStep();
  return index_->BookmarkOf(version.id);
}

void MarksOnMap::pointMoved(const MapMarkVersion& version, double lat, double lon) {
  change([&] {
    DataTable& marks = project_.CDMarks();
    const DataTable::Bookmark mark = editedMark(version);
    if (mark == DataTable::kNoBookmark || StoredShape(marks, mark) != TMarkShape::msPoint) return;
    const QString name = MarkName(marks, mark);
    SetMarkPoints(marks, mark, TMarkShape::msPoint, {{lat, lon}});
    history_.NameStep(QStringLiteral("move of \"%1\" on the map").arg(name));
  });
  scheduleAnswer();
  scheduleCurrent();
}

void MarksOnMap::verticesEdited(const MapMarkVersion& version, const QString& points) {
  change([&] {
    DataTable& marks = project_.CDMarks();
    const DataTable::Bookmark mark = editedMark(version);
    if (mark == DataTable::kNoBookmark) return;
    const TArrayExtended stored = StoredPoints(marks, mark);
    const TMarkShape shape = MarkShape(stored);
    if (shape != TMarkShape::msPolyline && shape != TMarkShape::msPolygon) return;
    const std::vector<GeoPoint> had = EditablePoints(stored, shape);
    const std::optional<std::vector<GeoPoint>> edited = ParsePoints(points, had);
    if (!edited || !EnoughPoints(shape, edited->size(), had.size())) return;
    const QString name = MarkName(marks, mark);
    SetMarkPoints(marks, mark, shape, *edited);
    history_.NameStep(QStringLiteral("change of the vertices of \"%1\"").arg(name));
  });
  scheduleAnswer();
  scheduleCurrent();
}

// A mark of no known shape, or without the points its shape needs, is
// ignored.
void MarksOnMap::markPlaced(const QString& kind, const QString& points) {
  const std::optional<TMarkShape> shape = ShapeOfKind(kind);
  const std::optional<std::vector<GeoPoint>> placed = ParsePoints(points);
  if (!shape || !placed || !EnoughPoints(*shape, placed->size())) return;
  change([&] { hooks_.placeMark(*shape, *placed); });
}

}  // namespace waybook
