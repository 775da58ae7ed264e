#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

#include "ui/map/map_settings.h"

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
  TTileSource tiles{QCoreApplication::translate("waybook::MapPanel", "Road map"),
                    QString::fromLatin1(kOsmTiles), QString::fromUtf8(kOsmAttribution), QString()};
  // Another tile server comes with its own attribution, never with the
  // default's, and both come from one place.
  const QString fromEnvironment = qEnvironmentVariable("WAYBOOK_TILE_URL");
  if (!fromEnvironment.isEmpty()) {
    tiles.urlTemplate = fromEnvironment;
    tiles.attribution = qEnvironmentVariable("WAYBOOK_TILE_ATTRIBUTION");
    tiles.origin =
        QCoreApplication::translate("waybook::MapPanel", "the variable WAYBOOK_TILE_URL");
  } else {
    // The user's settings file, asked each time as the other settings are.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/waybook/waybook.ini");
    const QSettings file(path, QSettings::IniFormat);
    const auto text = [&file](const char* key) {
      const QVariant value = file.value(QString::fromLatin1(key));
      // The INI form reads an unquoted value with commas as a list.
      return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QChar(','))
                                                      : value.toString();
    };
    const QString url = text("map/tileUrl");
    if (!url.isEmpty()) {
      tiles.urlTemplate = url;
      tiles.attribution = text("map/tileAttribution");
      tiles.origin =
          QCoreApplication::translate("waybook::MapPanel", "[map] tileUrl in %1").arg(path);
    }
  }
  settings.tiles.push_back(std::move(tiles));
  return settings;
}

}  // namespace waybook
