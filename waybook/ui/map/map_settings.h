#pragma once
// The settings of the map and of its three overlay items (marker 0, line 0,
// polygon 0), kept by the program so that a map created anew draws the
// items as they were last set.

#include <QByteArray>
#include <QString>

#include <vector>

namespace waybook {

struct MapLatLng {
  double lat = 0;
  double lon = 0;
  bool operator==(const MapLatLng&) const = default;
};

struct TMarkerItem {
  QString title = QStringLiteral("TMarker");
  MapLatLng position;
  bool visible = true;
};

struct TPathItem {
  std::vector<MapLatLng> points;
  bool visible = true;
};

struct TMapItems {
  TMarkerItem marker;
  TPathItem line;
  TPathItem polygon;
};

enum class TMapItemKind { marker, line, polygon };

// A tile server: a URL template with {z}, {x}, {y} (and {s} for
// subdomains) and the attribution text (HTML) its terms ask for.
struct TTileSource {
  QString name;
  QString urlTemplate;
  QString attribution;
  // Where the template was set, for messages: a variable or a file's key;
  // empty for the designed one.
  QString origin;
};

struct TMapSettings {
  MapLatLng center;
  int zoom = 8;
  QString background = QStringLiteral("#EEF0EF");
  // The first is shown; more than one adds a control that switches them.
  std::vector<TTileSource> tiles;
  QByteArray userAgent;
};

// The designed road map: zoom 8 at latitude 0, longitude 0 on OpenStreetMap
// standard tiles, unless the user's settings ("[map] tileUrl" and
// "tileAttribution") or the environment (WAYBOOK_TILE_URL and
// WAYBOOK_TILE_ATTRIBUTION, which win) name another tile server. The
// attribution comes from where the template came from, never from the
// other place.
TMapSettings DesignedMapSettings();

}  // namespace waybook
