/*
 * Parses GPX bytes into imported marks: the root must be a gpx element, else an Error is thrown,
 * and its children are read in document order. A waypoint or route gives at most one mark, a track
 * one per usable segment. The points are collected first, and a problem text, empty when all went
 * well, travels with the mark to one gate that either appends it or logs a warning. A bad point
 * thus costs only its own waypoint, route or segment.
 */
#include "import/gpx_reader.h"

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "import/icon_names.h"
#include "import/import_log.h"
#include "import/xml_input.h"

namespace waybook {
namespace {

// Keeps references to the log and the mark list, so both must outlive it. The counters run on
// through the reader's life, so each document needs its own reader.
class GpxReader {
 public:
  GpxReader(ImportLog& log, std::vector<TImportedMark>& marks) : log_(log), marks_(marks) {}

  void Read(const pugi::xml_node& root) {
    // Room for every mark at once: a large file gives hundreds of thousands.
    std::size_t objects = 0;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
      ++objects;
      if (LocalName(node) == "trk") {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
          ++objects;
      }
    }
    // The count is an upper bound, as it includes elements that make no mark: a track with a name
    // and two segments counts 4. Only capacity depends on it.
    marks_.reserve(marks_.size() + objects);
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
      const std::string_view kind = LocalName(node);
      if (kind == "wpt") {
        readWaypoint(node);
      } else if (kind == "rte") {
        readRoute(node);
      } else if (kind == "trk") {
        readTrack(node);
      }
    }
  }

 private:
  // Name and description of a waypoint, route or track.
  TImportedMark describe(const pugi::xml_node& node) {
    TImportedMark mark;
    // ChildText may return a view into scratch_, so each result has to be used up before the next
    // call overwrites it.
    mark.Name = log_.LineText(ChildText(node, "name", scratch_));
    std::string_view descr = ChildText(node, "desc", scratch_);
    if (TrimBlanks(descr).empty()) descr = ChildText(node, "cmt", scratch_);
    mark.Descr = log_.Descr(descr);
    return mark;
  }

  // The point of a wpt, rtept or trkpt; the problem when it has none.
  static std::string point(const pugi::xml_node& node, std::vector<TImportPoint>& points) {
    // pugixml gives empty text for a missing attribute, so no separate check for its presence is
    // made.
    const std::string_view latText = TrimBlanks(node.attribute("lat").value());
    const std::string_view lonText = TrimBlanks(node.attribute("lon").value());
    TImportPoint p;
    if (!ParseDegrees(lonText, p.Lon) || !ParseDegrees(latText, p.Lat)) {
      return Message(
          QT_TRANSLATE_NOOP("waybook", "the point lat=\"%1\" lon=\"%2\" is not a pair of numbers"),
          {latText, lonText});
    }
    if (std::string problem = PointProblem(p.Lon, p.Lat); !problem.empty()) return problem;
    // Reached only after both numbers parsed and passed the range check, so a rejected point is
    // never stored.
    points.push_back(p);
    return {};
  }

  // The points of the children of one kind; the first problem, if any.
  static std::string points(const pugi::xml_node& node, std::string_view kind,
                            std::vector<TImportPoint>& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (LocalName(child) != kind) continue;
      // The first bad point ends the reading. Points stored before it stay in `out`, but the
      // problem text makes add() drop the whole mark.
      if (std::string problem = point(child, out); !problem.empty()) return problem;
    }
    // The empty test counts on the caller passing an empty vector.
    return out.empty() ? Message(QT_TRANSLATE_NOOP("waybook", "no points")) : std::string();
  }

  // `kind` and `ordinal` name the object in a warning; `part` a track segment.
  void add(TImportedMark mark, const char* kind, const std::string& name, std::size_t ordinal,
           const std::string& part, const std::string& problem) {
    if (!problem.empty()) {
      log_.Warn(log_.ObjectLabel(kind, name, ordinal) + part,
                Message(QT_TRANSLATE_NOOP("waybook", "%1; skipped"), {problem}));
      return;
    }
    marks_.push_back(std::move(mark));
  }

  void readWaypoint(const pugi::xml_node& node) {
    TImportedMark mark = describe(node);
    // Copied because the mark is moved into add(), which still needs the name for its warning.
    const std::string name = mark.Name;
    const std::string_view symText = TrimBlanks(ChildText(node, "sym", scratch_));
    if (!symText.empty()) {
      std::string icon = log_.LineText(symText) + ".png";
      // An unsuitable name just leaves PicName as it was; the waypoint itself is kept.
      if (IsPlainIconFileName(icon)) mark.PicName = std::move(icon);
    }
    const std::string problem = point(node, mark.Points);
    // The ordinal rises for skipped waypoints too, so a warning's number is the place among the
    // document's waypoints.
    add(std::move(mark), QT_TRANSLATE_NOOP("waybook", "waypoint"), name, ++waypoints_, "", problem);
  }

  void readRoute(const pugi::xml_node& node) {
    TImportedMark mark = describe(node);
    const std::string name = mark.Name;
    const std::string problem = points(node, "rtept", mark.Points);
    add(std::move(mark), QT_TRANSLATE_NOOP("waybook", "route"), name, ++routes_, "", problem);
  }

  void readTrack(const pugi::xml_node& node) {
    const TImportedMark track = describe(node);
    const std::size_t ordinal = ++tracks_;
    struct Segment {
      std::vector<TImportPoint> points;
      std::string problem;
    };
    std::vector<Segment> segments;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (LocalName(child) != "trkseg") continue;
      segments.emplace_back();
      segments.back().problem = points(child, "trkpt", segments.back().points);
    }
    if (segments.empty()) {
      log_.Warn(log_.ObjectLabel(QT_TRANSLATE_NOOP("waybook", "track"), track.Name, ordinal),
                Message(QT_TRANSLATE_NOOP("waybook", "no track segment; skipped")));
    }
    // Only the segments that make marks are numbered; a warning names a
    // segment by its place in the track.
    std::size_t made = 0;
    // A bool adds 0 or 1, so this counts the segments without a problem.
    for (const Segment& segment : segments) made += segment.problem.empty();
    std::size_t number = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      TImportedMark mark = track;
      // With three segments of track "A" and the second one bad, made is 2: the marks become "A
      // (1)" and "A (2)", while the warning speaks of segment 2. A single good segment keeps the
      // plain track name.
      if (made > 1 && segments[i].problem.empty()) {
        const std::string suffix = "(" + std::to_string(++number) + ")";
        mark.Name = track.Name.empty() ? suffix : track.Name + " " + suffix;
      }
      mark.Points = std::move(segments[i].points);
      const std::string part =
          segments.size() > 1
              ? Message(QT_TRANSLATE_NOOP("waybook", " segment %1"), {std::to_string(i + 1)})
              : "";
      add(std::move(mark), "track", track.Name, ordinal, part, segments[i].problem);
    }
  }

  ImportLog& log_;
  std::vector<TImportedMark>& marks_;
  std::size_t waypoints_ = 0, routes_ = 0, tracks_ = 0;
  std::string scratch_;  // text of elements split into several pieces
};

}  // namespace

TImportResult ReadGpx(std::string bytes, const std::string& source) {
  ImportLog log(source);
  pugi::xml_document doc;
  LoadXmlDocument(doc, bytes, log);
  const pugi::xml_node root = doc.document_element();
  if (LocalName(root) != "gpx") {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: not a GPX document"), {source}));
  }
  TImportResult result;
  GpxReader(log, result.Marks).Read(root);
  // Taken after the reading, which is what fills the log.
  result.Warnings = log.TakeWarnings();
  return result;
}

}  // namespace waybook
