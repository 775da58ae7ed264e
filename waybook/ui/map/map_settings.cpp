#include <QtGlobal>

#include "ui/map/map_settings.h"
#include "ui/start/user_settings.h"

namespace waybook {
namespace {

constexpr const char* kOsmTiles = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
constexpr const char* kOsmAttribution =
    "&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors";
// The tile server's usage policy asks every program to name itself.
constexpr const char* kUserAgent = "waybook/1.0 (marks editor, map preview; Qt WebEngine)";

}  // namespace

TMapSettings DesignedMapSettings() {
  TMapSettings settings;
  settings.userAgent = kUserAgent;
  TTileSource tiles{QStringLiteral("Road map"), QString::fromLatin1(kOsmTiles),
                    QString::fromUtf8(kOsmAttribution)};
  // Another tile server comes with its own attribution, never with the
  // default's.
  const QString url = UserSetting("map/tileUrl", "WAYBOOK_TILE_URL", QString());
  if (!url.isEmpty()) {
    tiles.urlTemplate = url;
    tiles.attribution = UserSetting("map/tileAttribution", "WAYBOOK_TILE_ATTRIBUTION", QString());
  }
  settings.tiles.push_back(std::move(tiles));
  return settings;
}

}  // namespace waybook
