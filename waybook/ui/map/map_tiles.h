#pragma once
// What the map page may load and show of a tile server: the requests made
// from its URL template (besides the page's own resources), the template's
// keys, and its attribution as safe markup for Leaflet's attribution line.

#include <QRegularExpression>
#include <QString>

#include <vector>

#include "ui/map/map_settings.h"

class QUrl;

namespace waybook {

// The first "{key}" of the template that Leaflet cannot fill ("{z}", "{x}",
// "{y}", "{-y}", "{s}" and "{r}" it can), or an empty text.
QString UnknownTileKey(const QString& urlTemplate);

// The template as the page uses it: a local folder's (file://) by the
// scheme the plugin answers for it (kLocalTileScheme).
QString PageTileTemplate(const QString& urlTemplate);

// The requests the map page may make: its own resources (the page, its
// scripts and styles, Leaflet's pictures, the web channel's script), the
// icons sent to it as image data, and tiles made from one of the templates
// (a local folder's by the page's scheme for them).
class MapRequestFilter {
 public:
  explicit MapRequestFilter(const std::vector<TTileSource>& tiles);
  bool Allows(const QUrl& url, bool image) const;

 private:
  std::vector<QRegularExpression> tiles_;
};

// The attribution as Leaflet shows it (it sets it as HTML): the text as
// text, character references such as "&copy;" read, and only a link
// "<a href="http(s)://...">text</a>" kept as a link; every other tag is
// shown as the characters it is made of.
QString AttributionHtml(const QString& attribution);

}  // namespace waybook
