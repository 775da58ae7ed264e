/*
 * Decides what the map page may load by turning tile URL templates into anchored regular
 * expressions. A template's keys are checked first, then swapped for patterns of the values they
 * can take; a request passes if it matches one of these or is a page resource, a blank page or an
 * inline image. Local folder templates reach the page under another scheme, which the filter turns
 * back before matching. Attribution text goes a separate way: its character references are read,
 * then everything but web links is escaped.
 */
#include "ui/map/map_tiles.h"

#include <QUrl>

#include "ui/map/map_view.h"

#include <array>
#include <utility>

namespace waybook {
namespace {

// A key as Leaflet reads it from a template.
const QRegularExpression& KeyPattern() {
  static const QRegularExpression pattern(QStringLiteral("\\{ *([\\w_-]+) *\\}"));
  return pattern;
}

// What each key Leaflet fills becomes in a tile's URL ({s}: Leaflet's
// default subdomains).
QString KeyValuePattern(const QString& key) {
  if (key == QLatin1StringView("s")) return QStringLiteral("[abc]");
  // Leaflet fills {r} with nothing on ordinary screens and "@2x" on dense ones, so both must
  // match.
  if (key == QLatin1StringView("r")) return QStringLiteral("(?:@2x)?");
  return QStringLiteral("-?[0-9]{1,10}");
}

bool KnownKey(const QString& key) {
  static const std::array<QLatin1StringView, 6> known = {
      QLatin1StringView("z"),  QLatin1StringView("x"), QLatin1StringView("y"),
      QLatin1StringView("-y"), QLatin1StringView("s"), QLatin1StringView("r")};
  for (const QLatin1StringView name : known) {
    if (key == name) return true;
  }
  return false;
}

// The URLs made from the template, as the browser requests them: the
// template's keys stand aside as plain words while the rest is encoded as
// a URL is.
QRegularExpression TilePattern(const QString& urlTemplate) {
  // Lower-case letters and digits only, so the token survives URL encoding, the lower-casing of a
  // host name and the escaping for the expression. The closing x keeps key 1 from matching inside
  // key 10.
  const QString token = QStringLiteral("waybooktilekey%1x");
  QString marked;
  std::vector<QString> keys;
  qsizetype from = 0;
  for (auto it = KeyPattern().globalMatch(urlTemplate); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    marked += urlTemplate.mid(from, match.capturedStart() - from) + token.arg(keys.size());
    keys.push_back(match.captured(1));
    from = match.capturedEnd();
  }
  marked += urlTemplate.mid(from);
  const QUrl url(marked);
  // The empty expression tells the constructor to leave this template out.
  if (!url.isValid() || url.scheme().isEmpty()) return {};
  QString pattern = QRegularExpression::escape(url.toString(QUrl::FullyEncoded));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    pattern.replace(token.arg(i), KeyValuePattern(keys[i]));
  }
  // Anchored at both ends: with a template ending in "/{z}/{x}/{y}.png", a URL ending in
  // "/8/130/85.png" matches, but not with "?a=1" added.
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

bool PageResource(const QUrl& url) {
  if (url.scheme() != QLatin1StringView("qrc")) return false;
  const QString path = url.path();
  // A prefix does not tell where a path with ".." ends up, so such a path is refused before the
  // prefixes are tested.
  if (path.contains(QLatin1StringView(".."))) return false;
  return path.startsWith(QLatin1StringView("/leaflet/")) ||
         path.startsWith(QLatin1StringView("/waybook-map/")) ||
         path == QLatin1StringView("/qtwebchannel/qwebchannel.js");
}

// The character a reference such as "&copy;", "&#169;" or "&#xA9;" names.
std::optional<QString> Reference(const QString& name) {
  static const std::array<std::pair<QLatin1StringView, char16_t>, 11> named = {{
      {QLatin1StringView("amp"), u'&'},
      {QLatin1StringView("lt"), u'<'},
      {QLatin1StringView("gt"), u'>'},
      {QLatin1StringView("quot"), u'"'},
      {QLatin1StringView("apos"), u'\''},
      {QLatin1StringView("nbsp"), u'\u00A0'},
      {QLatin1StringView("copy"), u'\u00A9'},
      {QLatin1StringView("reg"), u'\u00AE'},
      {QLatin1StringView("trade"), u'\u2122'},
      {QLatin1StringView("ndash"), u'\u2013'},
      {QLatin1StringView("mdash"), u'\u2014'},
  }};
  for (const auto& [text, c] : named) {
    if (name == text) return QString(QChar(c));
  }
  if (!name.startsWith(u'#')) return std::nullopt;
  bool ok = false;
  // "#xA9" is read from its third character in base 16, "#169" from its second in base 10; both
  // give 169.
  const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                        ? name.mid(2).toUInt(&ok, 16)
                        : name.mid(1).toUInt(&ok, 10);
  // Zero, values past the last Unicode code point and surrogate halves name no character; the
  // caller then keeps the reference as written.
  if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  const char32_t c = code;
  return QString::fromUcs4(&c, 1);
}

// The text with its character references read; an unknown one stays as
// it is written.
QString TextOf(const QString& text) {
  static const QRegularExpression reference(QStringLiteral("&(#?[A-Za-z0-9]{1,8});"));
  QString out;
  qsizetype from = 0;
  for (auto it = reference.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out += text.mid(from, match.capturedStart() - from);
    // What is put in is not scanned again: "&amp;lt;" gives the text "&lt;", not a less-than sign.
    out += Reference(match.captured(1)).value_or(match.captured(0));
    from = match.capturedEnd();
  }
  return out + text.mid(from);
}

}  // namespace

QString UnknownTileKey(const QString& urlTemplate) {
  for (auto it = KeyPattern().globalMatch(urlTemplate); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (!KnownKey(match.captured(1))) return match.captured(0);
  }
  return {};
}

QString PageTileTemplate(const QString& urlTemplate) {
  if (!urlTemplate.startsWith(QLatin1StringView("file:"), Qt::CaseInsensitive)) return urlTemplate;
  return kLocalTileScheme + urlTemplate.mid(4);
}

MapRequestFilter::MapRequestFilter(const std::vector<TTileSource>& tiles) {
  for (const TTileSource& source : tiles) {
    if (!UnknownTileKey(source.urlTemplate).isEmpty()) continue;
    QRegularExpression pattern = TilePattern(source.urlTemplate);
    // An empty expression is valid and would match every URL, so validity alone is not enough.
    if (!pattern.pattern().isEmpty() && pattern.isValid()) tiles_.push_back(std::move(pattern));
  }
}

bool MapRequestFilter::Allows(const QUrl& url, bool image) const {
  if (PageResource(url) || url == QUrl(QStringLiteral("about:blank"))) return true;
  if (url.scheme() == QLatin1StringView("data")) {
    return image && url.path().startsWith(QLatin1StringView("image/"));
  }
  if (!image) return false;
  QUrl tile = url;
  if (tile.scheme() == kLocalTileScheme) tile.setScheme(QStringLiteral("file"));
  // Encoded the same way as the template was, or equal URLs could differ as text.
  const QString text = tile.toString(QUrl::FullyEncoded);
  for (const QRegularExpression& pattern : tiles_) {
    if (pattern.match(text).hasMatch()) return true;
  }
  return false;
}

QString AttributionHtml(const QString& attribution) {
  static const QRegularExpression link(
      QStringLiteral("<a\\s+href\\s*=\\s*(?:\"([^\"<>]*)\"|'([^'<>]*)')\\s*>([^<]*)</a\\s*>"),
      QRegularExpression::CaseInsensitiveOption);
  QString html;
  qsizetype from = 0;
  for (auto it = link.globalMatch(attribution); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const QUrl target(TextOf(match.hasCaptured(1) ? match.captured(1) : match.captured(2)),
                      QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    // A refused link leaves the start position where it was, so its characters are escaped along
    // with the text that follows.
    if (!target.isValid() || target.host().isEmpty() ||
        (scheme != QLatin1StringView("http") && scheme != QLatin1StringView("https"))) {
      continue;  // shown as the characters it is made of
    }
    // References are read before escaping; the other way round, "&copy;" would show as its
    // letters.
    html += TextOf(attribution.mid(from, match.capturedStart() - from)).toHtmlEscaped();
    // One arg call fills both places in a single pass, so a percent code in the address is not
    // taken for a placeholder.
    html += QStringLiteral("<a href=\"%1\" target=\"_blank\" rel=\"noopener noreferrer\">%2</a>")
                .arg(target.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                     TextOf(match.captured(3)).toHtmlEscaped());
    from = match.capturedEnd();
  }
  return html + TextOf(attribution.mid(from)).toHtmlEscaped();
}

}  // namespace waybook
