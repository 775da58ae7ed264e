#include "export/gpx_writer.h"

#include <charconv>

#include "export/kml_writer.h"

namespace waybook {
namespace {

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

void appendPosition(std::string& out, const TMarkPoint& point) {
  out += "lat=\"";
  AppendFixed8(out, point.Lat);
  out += "\" lon=\"";
  AppendFixed8(out, point.Lon);
  out += '"';
}

// The icon's name without its ".png".
std::string_view symbolOf(std::string_view picName) {
  constexpr std::string_view kPng = ".png";
  if (picName.size() > kPng.size()) {
    const std::string_view end = picName.substr(picName.size() - kPng.size());
    if (end == ".png" || end == ".PNG" || end == ".Png") {
      return picName.substr(0, picName.size() - kPng.size());
    }
  }
  return picName;
}

}  // namespace

void AppendFixed8(std::string& out, double value) {
  if (value == 0) value = 0;  // no "-0.00000000"
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
  out.append(buffer, result.ptr);
}

bool AppendGpxMark(std::string& waypoints, std::string& tracks, const TMarkInfo& mark) {
  switch (MarkShape(mark.Points)) {
    case TMarkShape::msNone:
      return false;
    case TMarkShape::msPoint:
      waypoints += "  <wpt ";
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
      if (MarkShape(mark.Points) == TMarkShape::msPolygon) tracks += "    <type>polygon</type>\r\n";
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
