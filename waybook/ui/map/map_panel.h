#pragma once
// The map preview in the panel pnlGoogle at the window's right edge: "Show
// Google" widens the panel and starts the map, "Hide Google" narrows it and
// stops the map; a double click on a mark draws it there. A tool bar above
// the map chooses which marks of the collection it shows. The map is a web
// page driven by scripts; the settings of its three overlay items (marker
// 0, line 0, polygon 0) are kept here, so that a map made anew draws them
// as they were last set.

#include <QObject>

#include <memory>

#include "database/project/mark_info.h"
#include "ui/map/map_settings.h"
#include "ui/start/main_layout.h"

class QAction;
class QFrame;
class QLabel;
class QSplitter;
class QToolBar;

namespace waybook {

class MapView;
class MapViewLoader;

inline constexpr int kMapPanelShownWidth = 400;

class MapPanel : public QObject {
  Q_OBJECT

 public:
  // `show1` is the menu item whose caption follows the state; `splitter2`
  // holds pnlGoogle as its last part.
  MapPanel(QSplitter& splitter2, QFrame& pnlGoogle, QAction& show1, QObject* parent = nullptr);
  ~MapPanel() override;

  bool MapShown() const { return FMapShown_; }
  // The panel's width while the map is shown: what the user made of it
  // with the splitter while it is shown, else the width it is shown at.
  int ShownWidth() const;
  void SetShownWidth(int width);
  // Shows or hides the map.
  void Show1Click();
  // Draws the mark: a marker, a line or a polygon by its shape; a mark
  // without points only hides what the previous one drew.
  void ShowMark(const TMarkInfo& mark);
  // The map page has loaded; First: for the first time since it was shown.
  void GMMap1AfterPageLoaded(bool First);

  // The overlay items as last set.
  const TMapItems& Items() const { return items_; }
  // The map exists: shown, page loaded and DoMap sent.
  bool MapCreated() const { return mapCreated_; }
  // The map's view, made when the map is first shown; nullptr before, or
  // when the plugin could not be loaded.
  MapView* View() const { return view_.get(); }
  // Published to the page as "waybook"; set before the map is first shown.
  void SetBridge(QObject& bridge) { bridge_ = &bridge; }
  // Runs a script in the page once the map exists; nothing before.
  void Run(const QString& script) { send(script); }
  // The check items above the map: "All marks" (the marks of every visible
  // category) or "Current category".
  bool AllMarks() const;
  QAction& AllMarksAction() const { return *allMarks_; }
  QAction& CurrentCategoryAction() const { return *currentCategory_; }
  // The items beside them that fit the view: "Fit all" (the marks shown),
  // "Fit category" (the current category's marks) and "Fit selection" (the
  // marks of the selected rows).
  QAction& FitAllAction() const { return *fitAll_; }
  QAction& FitCategoryAction() const { return *fitCategory_; }
  QAction& FitSelectionAction() const { return *fitSelection_; }
  // Fits the view to the bounds; nothing before the map exists.
  void FitView(double south, double west, double north, double east);
  // Moves marker 0 to the point (the mark it shows moved), the view as it is.
  void MoveMarker(const MapLatLng& at);

 signals:
  // The map has been made anew from the settings, its items drawn.
  void mapCreated();
  // The user chose "All marks" or "Current category".
  void marksModeChanged();
  // A double click set marker 0 on a point mark (the current one).
  void markerPlaced();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setPanelWidth(int width);
  void activate();
  void deactivate();
  bool ensureView();
  void showUnavailable(const QString& reason);
  void showTileNote();
  void fitViewToPanel();
  void pageLoaded();
  // Runs the script when the map exists; otherwise the settings wait for
  // the next DoMap.
  void send(const QString& script);

  QSplitter& splitter2_;
  QFrame& pnlGoogle_;
  QAction& show1_;
  bool FMapShown_ = false;
  int shownWidth_ = kMapPanelShownWidth;
  bool pageReported_ = false;
  bool mapCreated_ = false;
  bool closing_ = false;
  TMapSettings settings_;
  TMapItems items_;
  std::unique_ptr<MapViewLoader> loader_;
  std::unique_ptr<MapView> view_;
  QLabel* unavailable_ = nullptr;
  // Says why the map has no tiles, above it.
  QLabel* tileNote_ = nullptr;
  QObject* bridge_ = nullptr;
  QToolBar* tools_ = nullptr;
  // The "Fit" items: beside the others where the panel is wide enough,
  // else below them.
  QToolBar* fitTools_ = nullptr;
  QAction* allMarks_ = nullptr;
  QAction* currentCategory_ = nullptr;
  QAction* fitAll_ = nullptr;
  QAction* fitCategory_ = nullptr;
  QAction* fitSelection_ = nullptr;
};

}  // namespace waybook
