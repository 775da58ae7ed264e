#pragma once
// The window as the user left it: its place and size, the width of the
// categories grid and of the map panel, kept in the program's state folder
// ($XDG_STATE_HOME/waybook/window.ini) and given back to the next window
// that opens.

class QMainWindow;
class QSplitter;

namespace waybook {

class MapPanel;

// Gives the window what was remembered; nothing where nothing was. A place
// outside every screen is moved inside the free area of the nearest one.
void RestoreWindowLayout(QMainWindow& window, QSplitter& categories, MapPanel& map);

// Remembers the window's place and size (not while maximized or full
// screen: the size it comes back to is kept then), the categories grid's
// width and the map panel's.
void RememberWindowLayout(const QMainWindow& window, const QSplitter& categories,
                          const MapPanel& map);

}  // namespace waybook
