/*
 * Appends one mark as GPX markup to one of two strings: single points become waypoints, lines and
 * polygons become tracks. The strings are kept apart because GPX wants all waypoints ahead of the
 * tracks, whatever order the marks come in. Child elements also follow the schema's order, so
 * name, desc, sym or type must not be rearranged.
 */
#include "export/gpx_writer.h"

#include "database/datapacket/value_text.h"
#include "export/export_text.h"
#include "export/kml_writer.h"

namespace waybook {
namespace {

// Only the text is escaped; indent and tag go out as they are. An empty text leaves the element
// out altogether.
void appendElement(std::string& out, std::string_view indent, std::string_view tag,
                   std::string_view text) {
  if (text.empty()) return;
  out += indent;
  out += '<';
  out += tag;
  out += '>';
  AppendKmlEscapedText(out, text);
  out += "</";
  out += tag;
  out += ">\r\n";
}

// Eight decimals of a degree are about a millimetre on the ground.
constexpr int kCoordinateDecimals = 8;

void appendPosition(std::string& out, const TMarkPoint& point) {
  out += "lat=\"";
  AppendFixed(out, point.Lat, kCoordinateDecimals);
  out += "\" lon=\"";
  AppendFixed(out, point.Lon, kCoordinateDecimals);
  out += '"';
}

// The icon's name without its ".png" (in any letter case).
std::string_view symbolOf(std::string_view picName) {
  constexpr std::string_view kPng = ".png";
  // The strict comparison keeps a name that is just ".png" from becoming empty; "flag.PNG" gives
  // "flag".
  if (picName.size() > kPng.size() &&
      EqualsIgnoringAsciiCase(picName.substr(picName.size() - kPng.size()), kPng)) {
    return picName.substr(0, picName.size() - kPng.size());
  }
  return picName;
}

}  // namespace

bool AppendGpxMark(std::string& waypoints, std::string& tracks, const TMarkInfo& mark) {
  const TMarkShape shape = MarkShape(mark.Points);
  switch (shape) {
    case TMarkShape::msNone:
      return false;
    case TMarkShape::msPoint:
      waypoints += "  <wpt ";
      // Relies on MarkShape giving msPoint only when there is at least one point.
      appendPosition(waypoints, mark.Points.front());
      waypoints += ">\r\n";
      appendElement(waypoints, "    ", "name", mark.Name);
      appendElement(waypoints, "    ", "desc", mark.Descr);
      appendElement(waypoints, "    ", "sym", symbolOf(mark.PicName));
      waypoints += "  </wpt>\r\n";
      return true;
    case TMarkShape::msPolyline:
    case TMarkShape::msPolygon:
      tracks += "  <trk>\r\n";
      appendElement(tracks, "    ", "name", mark.Name);
      appendElement(tracks, "    ", "desc", mark.Descr);
      // A polygon is written like a line, so this element is what tells them apart. Points go out
      // as stored, with no closing point added.
      if (shape == TMarkShape::msPolygon) tracks += "    <type>polygon</type>\r\n";
      tracks += "    <trkseg>\r\n";
      for (const TMarkPoint& point : mark.Points) {
        tracks += "      <trkpt ";
        appendPosition(tracks, point);
        tracks += "/>\r\n";
      }
      tracks += "    </trkseg>\r\n  </trk>\r\n";
      return true;
  }
  return false;
}

}  // namespace waybook
