#include "ui/map/map_panel.h"

#include <QAction>
#include <QFrame>
#include <QSplitter>

namespace waybook {

MapPanel::MapPanel(QSplitter& splitter2, QFrame& pnlGoogle, QAction& show1, QObject* parent)
    : QObject(parent), splitter2_(splitter2), pnlGoogle_(pnlGoogle), show1_(show1) {}

void MapPanel::Show1Click() {
  FMapShown_ = !FMapShown_;
  show1_.setText(FMapShown_ ? QStringLiteral("Hide Google") : QStringLiteral("Show Google"));
  setPanelWidth(FMapShown_ ? kMapPanelShownWidth : 2);
}

void MapPanel::ShowMark(const TMarkInfo&) {}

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
