#pragma once
// The editor window's panels and splitters, left to right: the categories
// grid, a 6-pixel splitter, the marks grid over the 89-pixel description
// memo, a 7-pixel splitter and the map panel, 2 pixels wide until the map is
// shown.

class QFrame;
class QMainWindow;
class QPoint;
class QSplitter;
class QWidget;

namespace waybook {

inline constexpr int kDesignedLeft = 526;
inline constexpr int kDesignedTop = 194;
inline constexpr int kDesignedWidth = 930;
inline constexpr int kDesignedHeight = 516;
inline constexpr int kCategoriesWidth = 334;
inline constexpr int kMemoHeight = 89;
inline constexpr int kMapPanelWidth = 2;

struct MainLayout {
  QFrame* pnlMain = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* pn_Marks = nullptr;
  QSplitter* Splitter2 = nullptr;
  QFrame* pnlGoogle = nullptr;
};

// Places the grids and the memo in the window's central area and gives every
// part its name; the designed widths of the categories grid and the window
// and the memo's height are multiplied by `scale`. The window takes
// ownership of all of them.
MainLayout BuildMainLayout(QMainWindow& window, QWidget& grCats, QWidget& grMarks, QWidget& dbMemo,
                           double scale);

// Where the window opens: the designed place when the window, at its designed
// size multiplied by `scale`, fits on the screen there; otherwise moved
// inside that screen's free area (PlaceInside).
QPoint DesignedWindowPlace(double scale);

}  // namespace waybook
