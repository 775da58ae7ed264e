#pragma once
// The user's settings: one INI file per user at the XDG configuration place
// ("~/.config/waybook/waybook.ini"), each value overridden by an
// environment variable, defaults where neither gives one.
//
//   [export] wptSiteLine     WAYBOOK_WPT_SITE_LINE   waypoint file header line 4
//   [export] mpCopyright     WAYBOOK_MP_COPYRIGHT    MP header "Copyright=" value
//   [map] tileUrl            WAYBOOK_TILE_URL        map tiles: URL template
//   [map] tileAttribution    WAYBOOK_TILE_ATTRIBUTION  the tile server's attribution

#include <QString>

#include "export/marks_exporter.h"

namespace waybook {

// The value of a setting: the environment variable when set, else the
// file's key when present, else `fallback`.
QString UserSetting(const char* key, const char* environment, const QString& fallback);

// The export settings, texts converted to the tables' Windows-1251.
ExportSettings ReadExportSettings();

}  // namespace waybook
