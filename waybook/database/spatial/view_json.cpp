/*
 * Writes the answer to a map view as one JSON object, a "marks" array and a "clusters" array,
 * appended piece by piece to the caller's string. AppendViewJson walks both lists in the order it
 * gets them and hands each element to its helper. What is already in the string stays, and two
 * empty lists still give both keys with [].
 */
#include <string>

#include "database/datapacket/json_text.h"
#include "database/spatial/mark_index.h"

namespace waybook {
namespace {

// "i" is written only for an icon that was found, so a reader must take a missing key as no icon.
// The name gets no quotes here, unlike the shape letter.
void AppendMark(std::string& out, const ViewMark& mark,
                const std::function<int(std::string_view)>& iconIndex) {
  out += "{\"id\":";
  out += std::to_string(mark.id);
  out += ",\"v\":";
  out += std::to_string(mark.bookmark);
  out += ",\"k\":\"";
  out += ShapeLetter(mark.shape);
  out += "\",\"n\":";
  AppendJsonStringFromCp1251(out, mark.name);
  // Calling an empty std::function would throw, hence the test first.
  const int icon = iconIndex ? iconIndex(mark.picname) : -1;
  if (icon != -1) {
    out += ",\"i\":";
    out += std::to_string(icon);
  }
  out += ",\"p\":";
  AppendJsonPoints(out, mark.points);
  out += '}';
}

void AppendCluster(std::string& out, const ViewCluster& cluster) {
  out += "{\"c\":";
  out += std::to_string(cluster.count);
  out += ",\"lat\":";
  AppendJsNumber(out, cluster.centre.lat);
  out += ",\"lon\":";
  AppendJsNumber(out, cluster.centre.lon);
  // The order is south, west, north, east: two corners, each latitude first, as in the points.
  out += ",\"b\":[";
  AppendJsNumber(out, cluster.south);
  out += ',';
  AppendJsNumber(out, cluster.west);
  out += ',';
  AppendJsNumber(out, cluster.north);
  out += ',';
  AppendJsNumber(out, cluster.east);
  out += "]}";
}

}  // namespace

char ShapeLetter(TMarkShape shape) {
  switch (shape) {
    case TMarkShape::msPolyline:
      return 'l';
    case TMarkShape::msPolygon:
      return 'a';
    case TMarkShape::msPoint:
    case TMarkShape::msNone:
      break;
  }
  return 'p';
}

// Longitudes are written as they stand, not wrapped: a mark at -179 shown one world to the east
// comes as 181.
void AppendJsonPoints(std::string& out, const std::vector<GeoPoint>& points) {
  out += '[';
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ',';
    out += '[';
    AppendJsNumber(out, points[i].lat);
    out += ',';
    AppendJsNumber(out, points[i].lon);
    out += ']';
  }
  out += ']';
}

void AppendViewJson(std::string& out, const ViewAnswer& answer,
                    const std::function<int(std::string_view picname)>& iconIndex) {
  out += "{\"marks\":[";
  for (std::size_t i = 0; i < answer.marks.size(); ++i) {
    if (i > 0) out += ',';
    AppendMark(out, answer.marks[i], iconIndex);
  }
  out += "],\"clusters\":[";
  for (std::size_t i = 0; i < answer.clusters.size(); ++i) {
    if (i > 0) out += ',';
    AppendCluster(out, answer.clusters[i]);
  }
  out += "]}";
}

}  // namespace waybook
