#pragma once
// GPX 1.1 documents: a mark of one point is a waypoint ("wpt" with name,
// description and symbol), a path a track with one segment; a closed path
// keeps its closing point and is typed "polygon". Texts are converted from
// the tables' Windows-1251 to UTF-8 and escaped; coordinates have eight
// decimals. Waypoints come first, then tracks.

#include <string>
#include <string_view>

#include "database/project/mark_info.h"

namespace waybook {

// The frame: the waypoints, then the tracks.
inline constexpr std::string_view kGpxFileFrame =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<gpx version=\"1.1\" creator=\"waybook\" xmlns=\"http://www.topografix.com/GPX/1/1\">\r\n"
    "%s"
    "%s"
    "</gpx>\r\n";

// Appends a mark to the waypoints or to the tracks by its shape; a mark
// without points appends nothing and gives false.
bool AppendGpxMark(std::string& waypoints, std::string& tracks, const TMarkInfo& mark);

}  // namespace waybook
