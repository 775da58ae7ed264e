#include "ui/map/map_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <memory>

#include "ui/grid/table_text.h"
#include "ui/map/map_script.h"
#include "ui/map/map_tiles.h"
#include "ui/map/map_view.h"
#include "ui/map/map_view_loader.h"

namespace waybook {
namespace {

std::vector<MapLatLng> LatLngs(const TArrayExtended& points) {
  std::vector<MapLatLng> path;
  path.reserve(points.size());
  for (const TMarkPoint& point : points) path.push_back({point.Lat, point.Lon});
  return path;
}

}  // namespace

MapPanel::MapPanel(QSplitter& splitter2, QFrame& pnlGoogle, QAction& show1, QObject* parent)
    : QObject(parent), splitter2_(splitter2), pnlGoogle_(pnlGoogle), show1_(show1) {
  tools_ = new QToolBar(&pnlGoogle_);
  tools_->setObjectName(QStringLiteral("MapTools"));
  auto* group = new QActionGroup(tools_);
  allMarks_ = tools_->addAction(QStringLiteral("All marks"));
  allMarks_->setObjectName(QStringLiteral("AllMarks1"));
  currentCategory_ = tools_->addAction(QStringLiteral("Current category"));
  currentCategory_->setObjectName(QStringLiteral("CurrentCategory1"));
  for (QAction* action : {allMarks_, currentCategory_}) {
    action->setCheckable(true);
    group->addAction(action);
    connect(action, &QAction::triggered, this, &MapPanel::marksModeChanged);
  }
  allMarks_->setChecked(true);
  fitTools_ = new QToolBar(&pnlGoogle_);
  fitTools_->setObjectName(QStringLiteral("MapFitTools"));
  fitAll_ = fitTools_->addAction(QStringLiteral("Fit all"));
  fitAll_->setObjectName(QStringLiteral("FitAll1"));
  fitAll_->setToolTip(QStringLiteral("Fit the map to the marks it shows"));
  fitCategory_ = fitTools_->addAction(QStringLiteral("Fit category"));
  fitCategory_->setObjectName(QStringLiteral("FitCategory1"));
  fitCategory_->setToolTip(QStringLiteral("Fit the map to the marks of the current category"));
  fitSelection_ = fitTools_->addAction(QStringLiteral("Fit selection"));
  fitSelection_->setObjectName(QStringLiteral("FitSelection1"));
  fitSelection_->setToolTip(QStringLiteral("Fit the map to the marks of the selected rows"));
  tools_->hide();
  fitTools_->hide();
}

void MapPanel::FitView(double south, double west, double north, double east) {
  send(QStringLiteral("MarksFit(%1,%2,%3,%4);")
           .arg(JsNumber(south), JsNumber(west), JsNumber(north), JsNumber(east)));
}

void MapPanel::MoveMarker(const MapLatLng& at) {
  items_.marker.position = at;
  send(MarkerPositionScript(at));
}

bool MapPanel::AllMarks() const { return allMarks_->isChecked(); }

MapPanel::~MapPanel() {
  // A page that goes away answers its pending scripts with nothing.
  closing_ = true;
  view_.reset();
}

int MapPanel::ShownWidth() const {
  const QList<int> sizes = splitter2_.sizes();
  return FMapShown_ && sizes.size() >= 2 && sizes[1] > 0 ? sizes[1] : shownWidth_;
}

void MapPanel::SetShownWidth(int width) {
  shownWidth_ = std::max(width, kMapPanelWidth);
  if (FMapShown_) setPanelWidth(shownWidth_);
}

// Showing the map widens the panel to the width the window opened with
// (the designed 400 pixels, or the one the last window was closed with),
// whatever the splitter made of it meanwhile.
void MapPanel::Show1Click() {
  FMapShown_ = !FMapShown_;
  show1_.setText(FMapShown_ ? QStringLiteral("Hide &Google") : QStringLiteral("Show &Google"));
  if (FMapShown_) {
    activate();
  } else {
    deactivate();
  }
  setPanelWidth(FMapShown_ ? shownWidth_ : kMapPanelWidth);
}

// Every activation loads the page anew; the map is made once it reports.
void MapPanel::activate() {
  pageReported_ = false;
  mapCreated_ = false;
  if (!ensureView()) return;
  tools_->show();
  fitTools_->show();
  if (tileNote_ != nullptr) tileNote_->show();
  fitViewToPanel();
  view_->Widget().show();
  view_->LoadPage();
}

void MapPanel::deactivate() {
  pageReported_ = false;
  mapCreated_ = false;
  if (unavailable_ != nullptr) unavailable_->hide();
  tools_->hide();
  fitTools_->hide();
  if (tileNote_ != nullptr) tileNote_->hide();
  if (!view_) return;
  view_->Blank();
  view_->Widget().hide();
}

bool MapPanel::ensureView() {
  if (view_) return true;
  AllowWebEngineAsRoot();
  if (!loader_) loader_ = std::make_unique<MapViewLoader>();
  MapViewFactory* factory = loader_->Factory();
  if (factory == nullptr) {
    showUnavailable(loader_->ErrorText());
    return false;
  }
  settings_ = DesignedMapSettings();
  auto filter = std::make_shared<const MapRequestFilter>(settings_.tiles);
  view_ = factory->CreateView(
      pnlGoogle_,
      MapViewOptions{settings_.userAgent, [this] { pageLoaded(); }, bridge_,
                     [filter](const QUrl& url, bool image) { return filter->Allows(url, image); }});
  pnlGoogle_.installEventFilter(this);
  showTileNote();
  fitViewToPanel();
  return true;
}

// A tile URL template with a key Leaflet cannot fill would only give a map
// without tiles: the panel says so above the map.
void MapPanel::showTileNote() {
  QString note;
  for (const TTileSource& source : settings_.tiles) {
    const QString key = UnknownTileKey(source.urlTemplate);
    if (key.isEmpty()) continue;
    note = QStringLiteral(
               "No map tiles: the tile URL template of %1 has the unknown key %2 "
               "(known are {z}, {x}, {y}, {-y}, {s} and {r}): %3")
               .arg(source.origin.isEmpty() ? QStringLiteral("the program") : source.origin, key,
                    source.urlTemplate);
    break;
  }
  if (note.isEmpty()) return;
  tileNote_ = new QLabel(&pnlGoogle_);
  tileNote_->setObjectName(QStringLiteral("MapTileNote"));
  tileNote_->setTextFormat(Qt::PlainText);
  tileNote_->setWordWrap(true);
  tileNote_->setText(note);
  tileNote_->setStyleSheet(QStringLiteral("QLabel { background: #FFF3CD; padding: 4px; }"));
}

// Without the plugin the window works on; the panel says why it is empty.
void MapPanel::showUnavailable(const QString& reason) {
  if (unavailable_ == nullptr) {
    unavailable_ = new QLabel(&pnlGoogle_);
    unavailable_->setWordWrap(true);
    unavailable_->setTextFormat(Qt::PlainText);
    unavailable_->setAlignment(Qt::AlignCenter);
    pnlGoogle_.installEventFilter(this);
  }
  unavailable_->setText(QStringLiteral("The map preview is not available.\n") + reason);
  fitViewToPanel();
  unavailable_->show();
}

bool MapPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &pnlGoogle_ && event->type() == QEvent::Resize) fitViewToPanel();
  return QObject::eventFilter(watched, event);
}

// The view fills the panel inside its border. No layout: a layout's margins
// would keep the splitter from narrowing the panel to 2 pixels.
void MapPanel::fitViewToPanel() {
  const QRect inside = pnlGoogle_.contentsRect();
  QRect area(inside.topLeft(), inside.size().expandedTo(QSize(0, 0)));
  if (!tools_->isHidden()) {
    const QSize modes = tools_->sizeHint();
    const QSize fits = fitTools_->sizeHint();
    const int height = std::min(area.height(), std::max(modes.height(), fits.height()));
    if (modes.width() + fits.width() <= area.width()) {
      tools_->setGeometry(area.x(), area.y(), modes.width(), height);
      fitTools_->setGeometry(area.x() + modes.width(), area.y(), area.width() - modes.width(),
                             height);
      area.setTop(area.top() + height);
    } else {
      tools_->setGeometry(area.x(), area.y(), area.width(), height);
      area.setTop(area.top() + height);
      const int below = std::min(area.height(), fits.height());
      fitTools_->setGeometry(area.x(), area.y(), area.width(), below);
      area.setTop(area.top() + below);
    }
  }
  if (tileNote_ != nullptr && !tileNote_->isHidden()) {
    const int height = std::min(area.height(), tileNote_->heightForWidth(area.width()));
    tileNote_->setGeometry(area.x(), area.y(), area.width(), height);
    area.setTop(area.top() + height);
  }
  if (view_) view_->Widget().setGeometry(area);
  if (unavailable_ != nullptr) unavailable_->setGeometry(area);
}

void MapPanel::pageLoaded() {
  if (!FMapShown_) return;
  const bool first = !pageReported_;
  pageReported_ = true;
  GMMap1AfterPageLoaded(first);
}

void MapPanel::GMMap1AfterPageLoaded(bool First) {
  if (!First || !view_) return;
  view_->RunScript(DoMapScript(settings_, items_), {});
  mapCreated_ = true;
  emit mapCreated();
}

void MapPanel::send(const QString& script) {
  if (mapCreated_) view_->RunScript(script, {});
}

void MapPanel::ShowMark(const TMarkInfo& mark) {
  if (!FMapShown_) return;
  items_.marker.visible = false;
  items_.line.visible = false;
  items_.polygon.visible = false;
  QString script = ItemVisibleScript(TMapItemKind::marker, false) +
                   ItemVisibleScript(TMapItemKind::line, false) +
                   ItemVisibleScript(TMapItemKind::polygon, false);

  const TMarkShape shape = MarkShape(mark.Points);
  if (shape == TMarkShape::msPoint) {
    // The marker stands where the map says its new centre is; until the
    // map answers (or while it is still loading, when the map does not
    // move) that is the point itself.
    const MapLatLng point{mark.Points.front().Lat, mark.Points.front().Lon};
    items_.marker.position = point;
    items_.marker.title = FromTableText(mark.Name);
    items_.marker.visible = true;
    script += CenterMarkerScript(point) + MarkerTitleScript(items_.marker.title) +
              ItemVisibleScript(TMapItemKind::marker, true) + MapCenterScript();
    emit markerPlaced();
    if (!mapCreated_) return;
    view_->RunScript(script, [self = QPointer<MapPanel>(this)](const QVariant& center) {
      const QVariantList latLng = center.toList();
      if (self.isNull() || self->closing_ || latLng.size() != 2) return;
      self->items_.marker.position = {latLng[0].toDouble(), latLng[1].toDouble()};
    });
    return;
  }
  if (shape == TMarkShape::msPolygon || shape == TMarkShape::msPolyline) {
    const TMapItemKind kind =
        shape == TMarkShape::msPolygon ? TMapItemKind::polygon : TMapItemKind::line;
    TPathItem& item = kind == TMapItemKind::polygon ? items_.polygon : items_.line;
    item.points = LatLngs(mark.Points);
    item.visible = true;
    // Path and view are set while the item is off the map, so that the
    // page projects its points once, when it shows it.
    AppendItemPathScript(script, kind, item.points);
    script += ZoomToPointsScript(kind) + ItemVisibleScript(kind, true);
  }
  send(script);
}

// The panel takes the width whatever the user made of it with the splitter;
// the rest of the window gives or takes the difference.
void MapPanel::setPanelWidth(int width) {
  QList<int> sizes = splitter2_.sizes();
  if (sizes.size() < 2) return;
  const int total = sizes[0] + sizes[1];
  sizes[1] = width;
  sizes[0] = std::max(0, total - width);
  splitter2_.setSizes(sizes);
}

}  // namespace waybook
