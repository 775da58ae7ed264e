/*
 * Saves the window's geometry and two panel widths to an INI file and applies them to a later
 * window. Each value is checked by itself when read, so a missing or unusable one leaves that part
 * of the window as it was.
 */
#include "ui/start/window_layout.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSplitter>

#include <filesystem>
#include <system_error>

#include "database/project/recovery_journal.h"
#include "ui/map/map_panel.h"
#include "ui/start/window_place.h"

namespace waybook {
namespace {

const QString kPlaceKey = QStringLiteral("window/place");
const QString kCategoriesWidthKey = QStringLiteral("window/categoriesWidth");
const QString kMapWidthKey = QStringLiteral("window/mapWidth");

// The layout is the program's own state, beside the recovery journals; the
// settings file stays the user's, never rewritten by the program.
QString layoutFile() { return QString::fromStdString((JournalFolder() / "window.ini").string()); }

// A width read from the file: positive and not absurd, else 0.
int widthIn(const QSettings& file, const QString& key) {
  // A missing key or text that is no number leaves ok false, which gives 0 as well.
  bool ok = false;
  const int width = file.value(key).toInt(&ok);
  return ok && width > 0 && width < 100000 ? width : 0;
}

}  // namespace

void RestoreWindowLayout(QMainWindow& window, QSplitter& categories, MapPanel& map) {
  const QSettings file(layoutFile(), QSettings::IniFormat);
  const QRect place = file.value(kPlaceKey).toRect();
  if (place.width() > 0 && place.height() > 0) {
    // The remembered top-left corner picks the screen; if it lies on none, as when a monitor is
    // gone, the primary one is used.
    QScreen* screen = QGuiApplication::screenAt(place.topLeft());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    window.resize(place.size());
    window.move(screen == nullptr ? place.topLeft()
                                  : PlaceInside(place, screen->availableGeometry()));
  }
  if (const int width = widthIn(file, kCategoriesWidthKey); width > 0) {
    QList<int> sizes = categories.sizes();
    if (sizes.size() == 2) {
      // The total is kept and only the division moves: with sizes 334 and 563 and a remembered
      // 400, the grid gets 400 and the marks 497. A width beyond the total leaves 0, not a
      // negative size.
      const int total = sizes[0] + sizes[1];
      categories.setSizes({width, std::max(0, total - width)});
    }
  }
  if (const int width = widthIn(file, kMapWidthKey); width > 0) map.SetShownWidth(width);
}

void RememberWindowLayout(const QMainWindow& window, const QSplitter& categories,
                          const MapPanel& map) {
  std::error_code error;
  std::filesystem::create_directories(JournalFolder(), error);
  QSettings file(layoutFile(), QSettings::IniFormat);
  if (!window.isMaximized() && !window.isFullScreen()) {
    // These are the counterparts of the move and resize used when restoring: pos() counts the
    // window frame, size() does not.
    file.setValue(kPlaceKey, QRect(window.pos(), window.size()));
  }
  // A hidden grid has size 0 in the splitter; the width stored earlier then stays.
  if (const QList<int> sizes = categories.sizes(); !sizes.isEmpty() && sizes[0] > 0) {
    file.setValue(kCategoriesWidthKey, sizes[0]);
  }
  file.setValue(kMapWidthKey, map.ShownWidth());
}

}  // namespace waybook
