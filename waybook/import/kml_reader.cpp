/*
 * Turns a KML document into marks in two walks over the parsed tree: the first indexes styles by
 * id, the second makes marks from the placemarks. The index must be complete first, since a
 * placemark may name a style that stands later. The geometry parsers return a problem text, empty
 * on success, and a faulty geometry is skipped with a warning while its siblings still become
 * marks. Icon hrefs become names through a callback from the caller; ReadKml passes HrefIconName.
 */
#include "import/kml_reader.h"

#include <algorithm>
#include <unordered_map>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "import/icon_names.h"
#include "import/xml_input.h"

namespace waybook {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses "lon,lat[,alt]" tuples separated by white space. Returns the
// problem, or an empty text when every tuple is a valid point.
std::string parseCoordinates(std::string_view text, std::vector<TImportPoint>& points) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    if (pos == text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && !isBlank(text[end])) ++end;
    const std::string_view tuple = text.substr(pos, end - pos);
    pos = end;
    // Only two fields are used: "30.5,50.4,120" gives "30.5" and "50.4", and the altitude is cut
    // off unread. White space after a comma ends the tuple, so "30, 50" fails at "30,", whose
    // latitude is empty.
    const std::size_t comma = tuple.find(',');
    if (comma == std::string_view::npos) {
      return Message(QT_TRANSLATE_NOOP("waybook", "coordinate \"%1\" has no latitude"), {tuple});
    }
    const std::string_view lonText = tuple.substr(0, comma);
    std::string_view latText = tuple.substr(comma + 1);
    latText = latText.substr(0, latText.find(','));
    TImportPoint p;
    if (!ParseDegrees(lonText, p.Lon) || !ParseDegrees(latText, p.Lat)) {
      return Message(QT_TRANSLATE_NOOP("waybook", "coordinate \"%1\" is not a number"), {tuple});
    }
    // Points read before a faulty tuple stay in `points`, so the caller has to judge by the
    // returned text.
    if (std::string problem = PointProblem(p.Lon, p.Lat); !problem.empty()) {
      return Message(QT_TRANSLATE_NOOP("waybook", "coordinate \"%1\": %2"), {tuple, problem});
    }
    points.push_back(p);
  }
  return points.empty() ? Message(QT_TRANSLATE_NOOP("waybook", "empty geometry")) : std::string();
}

// Parses the "coord" children of a Track: "lon lat [alt]" each, separated by
// blanks; the problem, or an empty text when every one is a valid point. An
// empty entry (trackers write "<gx:coord/>" while paused) is passed over.
std::string parseTrack(const pugi::xml_node& track, std::vector<TImportPoint>& points,
                       std::string& scratch) {
  for (pugi::xml_node coord = track.first_child(); coord; coord = coord.next_sibling()) {
    if (coord.type() != pugi::node_element || LocalName(coord) != "coord") continue;
    const std::string_view text = TrimBlanks(ElementText(coord, scratch));
    if (text.empty()) continue;
    // For "30.5 50.4 120" this gives lonEnd 4, latBegin 5 and latEnd 9; the altitude is ignored.
    // For "30.5" alone latBegin and latEnd are both 4, which means no latitude.
    std::size_t lonEnd = 0;
    while (lonEnd < text.size() && !isBlank(text[lonEnd])) ++lonEnd;
    std::size_t latBegin = lonEnd;
    while (latBegin < text.size() && isBlank(text[latBegin])) ++latBegin;
    std::size_t latEnd = latBegin;
    while (latEnd < text.size() && !isBlank(text[latEnd])) ++latEnd;
    if (latBegin == latEnd) {
      return Message(QT_TRANSLATE_NOOP("waybook", "coordinate \"%1\" has no latitude"), {text});
    }
    TImportPoint p;
    if (!ParseDegrees(text.substr(0, lonEnd), p.Lon) ||
        !ParseDegrees(text.substr(latBegin, latEnd - latBegin), p.Lat)) {
      return Message(QT_TRANSLATE_NOOP("waybook", "coordinate \"%1\" is not a number"), {text});
    }
    if (std::string problem = PointProblem(p.Lon, p.Lat); !problem.empty()) {
      return Message(QT_TRANSLATE_NOOP("waybook", "coordinate \"%1\": %2"), {text, problem});
    }
    points.push_back(p);
  }
  return points.empty() ? Message(QT_TRANSLATE_NOOP("waybook", "empty geometry")) : std::string();
}

// True when some description holds elements rather than text and CDATA
// alone: the document is then read with the white space between elements,
// which the markup needs to stay as written.
bool descriptionsHoldMarkup(std::string_view text) {
  // Scans the raw text without parsing it. "<description><b>x</b></description>" gives true, while
  // the same markup wrapped in CDATA gives false. Text that breaks off inside a tag or CDATA gives
  // false as well.
  constexpr std::string_view kOpen = "<description", kClose = "</description";
  for (std::size_t pos = text.find(kOpen); pos != std::string_view::npos;
       pos = text.find(kOpen, pos)) {
    pos += kOpen.size();
    const std::size_t end = text.find('>', pos);
    if (end == std::string_view::npos) return false;
    // Passes over longer tag names that begin alike and elements closed within their own tag. The
    // search then resumes after the matched letters, so it always advances.
    if (!(isBlank(text[pos]) || text[pos] == '>') || text[end - 1] == '/') continue;
    for (pos = end + 1;;) {
      const std::size_t tag = text.find('<', pos);
      if (tag == std::string_view::npos) return false;
      const std::string_view rest = text.substr(tag);
      if (rest.starts_with(kClose)) {
        pos = tag + kClose.size();
        break;
      }
      if (!rest.starts_with("<![CDATA[")) return true;
      // Jumps over the CDATA text, where "<" is an ordinary character and must not count as
      // markup.
      pos = text.find("]]>", tag);
      if (pos == std::string_view::npos) return false;
    }
  }
  return false;
}

void closeRing(std::vector<TImportPoint>& points) {
  // Needs at least one point, which parseCoordinates ensures by reporting an empty geometry. The
  // ring 0,0 1,0 1,1 gets a fourth point 0,0; one already closed stays as it is.
  const TImportPoint first = points.front(), last = points.back();
  if (first.Lon != last.Lon || first.Lat != last.Lat) points.push_back(first);
}

// Reads one document and appends to the caller's list. It keeps references to the log, the
// callback and the list, so it must not outlive them.
class KmlDocumentReader {
 public:
  KmlDocumentReader(ImportLog& log, const KmlIconNamer& iconName, std::vector<TImportedMark>& marks)
      : log_(log), iconName_(iconName), marks_(marks) {}

  void Read(const pugi::xml_node& root) {
    collectStyles(root);
    for (pugi::xml_node node = root; node;) {
      const bool placemark = LocalName(node) == "Placemark";
      if (placemark) readPlacemark(node);
      // The walk does not go down into a placemark, because readPlacemark has dealt with its
      // content already.
      node = NextElement(root, node, !placemark);
    }
  }

 private:
  // Also makes room for a mark a placemark.
  void collectStyles(const pugi::xml_node& root) {
    std::size_t placemarks = 0;
    for (pugi::xml_node node = root; node; node = NextElement(root, node, true)) {
      const std::string_view name = LocalName(node);
      placemarks += name == "Placemark";
      if (name != "Style" && name != "StyleMap") continue;
      const char* id = node.attribute("id").value();
      // emplace keeps the first style when an id occurs twice. A style without an id cannot be
      // referred to and is left out.
      if (*id) styles_.emplace(id, node);
    }
    marks_.reserve(marks_.size() + placemarks);
  }

  // The icon href of a Style, or of the normal style of a StyleMap.
  std::string styleHref(const pugi::xml_node& style, int depth) const {
    // StyleMaps may name each other; a chain this long is a loop.
    if (depth > 8) return {};
    // A buffer of its own for each call, since the method is const and calls itself through
    // StyleMaps.
    std::string scratch;
    if (LocalName(style) == "Style") {
      const pugi::xml_node icon = ChildElement(ChildElement(style, "IconStyle"), "Icon");
      return std::string(TrimBlanks(ChildText(icon, "href", scratch)));
    }
    for (pugi::xml_node pair = style.first_child(); pair; pair = pair.next_sibling()) {
      if (LocalName(pair) != "Pair" || TrimBlanks(ChildText(pair, "key", scratch)) != "normal") {
        continue;
      }
      // A style written inside the pair goes before a styleUrl. The first "normal" pair decides,
      // even if it leads to no icon.
      if (const pugi::xml_node inner = ChildElement(pair, "Style")) {
        return styleHref(inner, depth + 1);
      }
      return urlHref(ChildText(pair, "styleUrl", scratch), depth + 1);
    }
    return {};
  }

  // A styleUrl names a style of this document as "#id"; others are not followed.
  std::string urlHref(std::string_view url, int depth) const {
    url = TrimBlanks(url);
    // Both "#camp" and "camp" find the id "camp"; "other.kml#camp" still holds a "#" and gives
    // nothing.
    if (url.starts_with('#')) url.remove_prefix(1);
    if (url.empty() || url.find('#') != std::string_view::npos) return {};
    const auto it = styles_.find(std::string(url));
    return it == styles_.end() ? std::string() : styleHref(it->second, depth);
  }

  std::string placemarkIcon(const pugi::xml_node& placemark) {
    std::string href;
    // A Style of the placemark itself goes first, then its StyleMap, then the shared style. One
    // that yields no href lets the next be tried, so an inline style that sets only a colour does
    // not hide the shared icon.
    for (const char* kind : {"Style", "StyleMap"}) {
      if (const pugi::xml_node own = ChildElement(placemark, kind); own && href.empty()) {
        href = styleHref(own, 0);
      }
    }
    if (href.empty()) href = urlHref(ChildText(placemark, "styleUrl", scratch_), 0);
    if (href.empty()) return {};
    // Many placemarks share a style: each href is named, and warned about, once.
    auto [it, added] = iconByHref_.try_emplace(href);
    // A refused href is stored as an empty name, which keeps it from being tried again.
    if (added) it->second = iconName_(href);
    return it->second;
  }

  void readPlacemark(const pugi::xml_node& placemark) {
    // Counts skipped placemarks too, so "placemark 5" in a warning is the fifth one in the
    // document.
    ++ordinal_;
    TImportedMark mark;
    mark.Name = log_.LineText(ChildText(placemark, "name", scratch_));
    mark.Descr = log_.Descr(ChildContent(placemark, "description", scratch_));
    // Built only for a warning: most placemarks need none.
    const auto label = [&, ordinal = ordinal_] {
      // Refers to `mark` itself, so the name must be copied into the parts below and not moved out
      // while warnings may still follow.
      return log_.ObjectLabel(QT_TRANSLATE_NOOP("waybook", "placemark"), mark.Name, ordinal);
    };

    std::vector<std::vector<TImportPoint>> parts;
    std::vector<std::string> problems;
    for (pugi::xml_node node = NextElement(placemark, placemark, true); node;) {
      const std::string_view kind = LocalName(node);
      // The parts of a MultiGeometry, and the tracks of a MultiTrack (KML
      // 2.3, or gx: of Google's extension), are read one by one.
      const bool multi = kind == "MultiGeometry" || kind == "MultiTrack";
      if (kind == "Point" || kind == "LineString" || kind == "LinearRing" || kind == "Polygon") {
        // `parts` and `problems` grow together, failed geometries included, so that one index
        // serves both.
        parts.emplace_back();
        problems.push_back(readGeometry(node, kind, parts.back(), label));
      } else if (kind == "Track") {
        // A path through its "coord" points; the times of "when" are not kept.
        parts.emplace_back();
        problems.push_back(parseTrack(node, parts.back(), scratch_));
      } else if (kind == "Model") {
        // Adds no part: a placemark holding only a Model gets this warning and then the one for
        // having no geometry.
        log_.Warn(label(),
                  Message(QT_TRANSLATE_NOOP("waybook", "the geometry %1 is not supported; skipped"),
                          {node.name()}));
      }
      // Only the multi kinds are entered. Going down into a Polygon would find its LinearRing and
      // read it as a second geometry.
      node = NextElement(placemark, node, multi);
    }
    // Leaves before the icon is looked up, so a placemark without geometry causes no icon warning.
    if (parts.empty()) {
      log_.Warn(label(), Message(QT_TRANSLATE_NOOP("waybook", "no geometry; skipped")));
      return;
    }
    const std::string icon = placemarkIcon(placemark);
    // Only the parts that make marks are numbered.
    const auto made = std::size_t(std::count(problems.begin(), problems.end(), std::string()));
    std::size_t number = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!problems[i].empty()) {
        log_.Warn(parts.size() == 1 ? label()
                                    : label() + Message(QT_TRANSLATE_NOOP("waybook", " part %1"),
                                                        {std::to_string(i + 1)}),
                  Message(QT_TRANSLATE_NOOP("waybook", "%1; skipped"), {problems[i]}));
        continue;
      }
      // With three parts of "Camp" and the second faulty, `made` is 2: the marks are "Camp (1)"
      // and "Camp (2)", while the warning speaks of part 2, counted over all parts. A single good
      // part gets no number.
      const std::string suffix = made > 1 ? "(" + std::to_string(++number) + ")" : "";
      TImportedMark part;
      part.Name = suffix.empty()      ? mark.Name
                  : mark.Name.empty() ? suffix
                                      : mark.Name + " " + suffix;
      part.Descr = mark.Descr;
      part.PicName = icon;
      part.Points = std::move(parts[i]);
      marks_.push_back(std::move(part));
    }
  }

  template <typename Label>
  std::string readGeometry(const pugi::xml_node& node, std::string_view kind,
                           std::vector<TImportPoint>& points, const Label& label) {
    // The coordinates of a polygon sit two levels down, in its outer ring; the other kinds hold
    // them directly.
    pugi::xml_node ring = node;
    if (kind == "Polygon") {
      ring = ChildElement(ChildElement(node, "outerBoundaryIs"), "LinearRing");
      if (ChildElement(node, "innerBoundaryIs")) {
        log_.Warn(label(), Message(QT_TRANSLATE_NOOP("waybook",
                                                     "inner boundaries of a polygon are dropped")));
      }
    }
    std::string problem = parseCoordinates(ChildText(ring, "coordinates", scratch_), points);
    if (!problem.empty()) return problem;
    // A Point with several tuples keeps the first, though all of them had to be valid. There is at
    // least one here, so resize never adds a point.
    if (kind == "Point") points.resize(1);
    if (kind == "Polygon" || kind == "LinearRing") closeRing(points);
    return {};
  }

  ImportLog& log_;
  const KmlIconNamer& iconName_;
  std::vector<TImportedMark>& marks_;
  // Style and StyleMap elements by id. The nodes are handles into the parsed document and are
  // valid only while it exists.
  std::unordered_map<std::string, pugi::xml_node> styles_;
  // The name the callback gave for an href, empty when marks get no icon for it.
  std::unordered_map<std::string, std::string> iconByHref_;
  std::string scratch_;  // text of elements split into several pieces
  std::size_t ordinal_ = 0;
};

}  // namespace

void ReadKmlDocument(std::string& bytes, ImportLog& log, const KmlIconNamer& iconName,
                     std::vector<TImportedMark>& marks) {
  pugi::xml_document doc;
  // Whether white space is kept is a setting of the parse, so the raw text is searched for markup
  // beforehand.
  LoadXmlDocument(doc, bytes, log, descriptionsHoldMarkup(bytes) ? XmlSpace::Keep : XmlSpace::Drop);
  const pugi::xml_node root = doc.document_element();
  if (LocalName(root) != "kml") {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: not a KML document"), {log.Source()}));
  }
  KmlDocumentReader(log, iconName, marks).Read(root);
}

TImportResult ReadKml(std::string bytes, const std::string& source) {
  ImportLog log(source);
  TImportResult result;
  ReadKmlDocument(
      bytes, log, [&](std::string_view href) { return HrefIconName(href, log); }, result.Marks);
  // Taken after the whole read, because TakeWarnings moves the list out and adds the totals of
  // converted characters. Icons stays empty, as a plain KML file brings none.
  result.Warnings = log.TakeWarnings();
  return result;
}

std::string HrefIconName(std::string_view href, ImportLog& log) {
  // The query goes first because it may hold slashes: "icons/camp%20site.png?v=a/b" gives "camp
  // site.png". The path is cut before decoding, so an encoded slash stays in the name and
  // IsPlainIconFileName refuses it.
  href = href.substr(0, href.find_first_of("?#"));
  const std::size_t slash = href.find_last_of("/\\");
  if (slash != std::string_view::npos) href.remove_prefix(slash + 1);
  std::string decoded;
  for (std::size_t i = 0; i < href.size(); ++i) {
    // An escape needs two characters after the "%". Incomplete or malformed ones, as in "50%.png",
    // are kept as written.
    const int high = i + 2 < href.size() && href[i] == '%' ? hexDigit(href[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(href[i + 2]) : -1;
    if (low >= 0) {
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += href[i];
    }
  }
  const std::string name = log.LineText(decoded);
  if (!IsPlainIconFileName(name)) return {};
  // Measured after conversion to the tables' code page, where a Cyrillic letter takes one byte and
  // not the two of UTF-8. The warning shows the text from before the conversion.
  if (name.size() > kIconNameWidth) {
    log.Warn(Message(QT_TRANSLATE_NOOP("waybook",
                                       "the icon name \"%1\" is longer than %2 "
                                       "characters; marks get no icon for it"),
                     {decoded, std::to_string(kIconNameWidth)}));
    return {};
  }
  return name;
}

}  // namespace waybook
