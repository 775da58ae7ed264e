#pragma once
// The map preview in the panel pnlGoogle at the window's right edge: "Show
// Google" widens the panel and starts the map, "Hide Google" narrows it and
// stops the map; a double click on a mark draws it there.

#include <QObject>

#include "database/mark_info.h"

class QAction;
class QFrame;
class QSplitter;

namespace waybook {

inline constexpr int kMapPanelShownWidth = 400;

class MapPanel : public QObject {
  Q_OBJECT

 public:
  // `show1` is the menu item whose caption follows the state; `splitter2`
  // holds pnlGoogle as its last part.
  MapPanel(QSplitter& splitter2, QFrame& pnlGoogle, QAction& show1, QObject* parent = nullptr);

  bool MapShown() const { return FMapShown_; }
  void Show1Click();
  // Draws the mark: a marker, a line or a polygon by its shape.
  void ShowMark(const TMarkInfo& mark);

 private:
  void setPanelWidth(int width);

  QSplitter& splitter2_;
  QFrame& pnlGoogle_;
  QAction& show1_;
  bool FMapShown_ = false;
};

}  // namespace waybook
