/*
 * Builds the editor window's widget tree around three widgets the caller has made, and works out
 * where the window opens. Two splitters are nested: the outer one divides the main panel from the
 * map panel, the inner one divides the categories grid from the marks grid and its memo. Starting
 * sizes come from the designed width, scaled for the font, less borders and handles.
 */
#include "ui/start/main_layout.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/start/design_scale.h"
#include "ui/start/window_place.h"

namespace waybook {
namespace {

constexpr int kInnerBorder = 8;
constexpr int kCategoriesSplitterWidth = 6;
constexpr int kMapSplitterWidth = 7;
constexpr int kMapPanelBorder = 3;

}  // namespace

MainLayout BuildMainLayout(QMainWindow& window, QWidget& grCats, QWidget& grMarks, QWidget& dbMemo,
                           double scale) {
  MainLayout parts;
  auto* client = new QWidget(&window);
  auto* clientLayout = new QHBoxLayout(client);
  clientLayout->setContentsMargins(kInnerBorder, kInnerBorder, kInnerBorder, kInnerBorder);
  clientLayout->setSpacing(0);

  parts.Splitter2 = new QSplitter(Qt::Horizontal, client);
  parts.Splitter2->setObjectName(QStringLiteral("Splitter2"));
  parts.Splitter2->setHandleWidth(kMapSplitterWidth);
  parts.Splitter2->setChildrenCollapsible(false);
  clientLayout->addWidget(parts.Splitter2);

  parts.pnlMain = new QFrame(parts.Splitter2);
  parts.pnlMain->setObjectName(QStringLiteral("pnlMain"));
  parts.pnlMain->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* mainLayout = new QHBoxLayout(parts.pnlMain);
  // The frame draws its bevel inside the panel, so the margins keep the splitter off it. The same
  // width is subtracted below when the panel's space is shared out.
  const int bevel = parts.pnlMain->frameWidth();
  mainLayout->setContentsMargins(bevel, bevel, bevel, bevel);
  mainLayout->setSpacing(0);

  parts.Splitter1 = new QSplitter(Qt::Horizontal, parts.pnlMain);
  parts.Splitter1->setObjectName(QStringLiteral("Splitter1"));
  parts.Splitter1->setHandleWidth(kCategoriesSplitterWidth);
  parts.Splitter1->setChildrenCollapsible(false);
  mainLayout->addWidget(parts.Splitter1);

  grCats.setObjectName(QStringLiteral("GrCats"));
  parts.Splitter1->addWidget(&grCats);

  parts.pn_Marks = new QWidget(parts.Splitter1);
  parts.pn_Marks->setObjectName(QStringLiteral("pn_Marks"));
  auto* marksLayout = new QVBoxLayout(parts.pn_Marks);
  marksLayout->setContentsMargins(0, 0, 0, 0);
  marksLayout->setSpacing(0);
  grMarks.setObjectName(QStringLiteral("GRMarks"));
  dbMemo.setObjectName(QStringLiteral("DBMemo1"));
  dbMemo.setFixedHeight(ScaledWidth(kMemoHeight, scale));
  marksLayout->addWidget(&grMarks, 1);
  marksLayout->addWidget(&dbMemo, 0);
  parts.Splitter1->addWidget(parts.pn_Marks);
  // Extra width goes to the marks side. The factors come after both widgets are in, since an index
  // not yet there is ignored.
  parts.Splitter1->setStretchFactor(0, 0);
  parts.Splitter1->setStretchFactor(1, 1);

  // The map preview fills this panel when it is shown.
  parts.pnlGoogle = new QFrame(parts.Splitter2);
  parts.pnlGoogle->setObjectName(QStringLiteral("pnlGoogle"));
  parts.pnlGoogle->setFrameStyle(QFrame::NoFrame);
  parts.pnlGoogle->setContentsMargins(kMapPanelBorder, kMapPanelBorder, kMapPanelBorder,
                                      kMapPanelBorder);
  parts.Splitter2->addWidget(parts.pnlMain);
  parts.Splitter2->addWidget(parts.pnlGoogle);
  parts.Splitter2->setStretchFactor(0, 1);
  parts.Splitter2->setStretchFactor(1, 0);

  // At scale 1 the main panel gets 930 - 16 - 7 - 2 = 905; with a bevel of 1 the marks side gets
  // 905 - 2 - 6 - 334 = 563.
  const int rest =
      ScaledWidth(kDesignedWidth, scale) - 2 * kInnerBorder - kMapSplitterWidth - kMapPanelWidth;
  const int categories = ScaledWidth(kCategoriesWidth, scale);
  parts.Splitter2->setSizes({rest, kMapPanelWidth});
  parts.Splitter1->setSizes({categories, rest - 2 * bevel - kCategoriesSplitterWidth - categories});

  window.setCentralWidget(client);
  return parts;
}

// The window's top-left corner picks the screen, with the primary one as fallback. At scale 1 on a
// free area of 1366 by 768 from (0, 0), the left edge moves from 526 to 436 (1366 - 930) and the
// top stays at 194.
QPoint DesignedWindowPlace(double scale) {
  const QRect designed(kDesignedLeft, kDesignedTop, ScaledWidth(kDesignedWidth, scale),
                       ScaledWidth(kDesignedHeight, scale));
  QScreen* screen = QGuiApplication::screenAt(designed.topLeft());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return designed.topLeft();
  return PlaceInside(designed, screen->availableGeometry());
}

}  // namespace waybook
