#pragma once
// OziExplorer waypoint files, version 1.1: a four-line header and one
// comma-separated line of 24 fields per mark, at the mark's first point.
//
// Names and descriptions are the tables' Windows-1251 bytes, unconverted;
// commas in them become spaces and line breaks single spaces, so that they
// add no fields and one waypoint stays one line. NUL bytes are dropped.

#include <string>
#include <string_view>

#include "database/project/mark_info.h"

namespace waybook {

// The header: the web address line (a host name without scheme), then all
// waypoint lines. The last line has no line break of its own.
inline constexpr std::string_view kWptFileFrame =
    "OziExplorer Waypoint File Version 1.1\r\n"
    "WGS 84\r\n"
    "Reserved 2\r\n"
    "%s\r\n"
    "%s";

// Name, Lat and Lon of the first point, description.
inline constexpr std::string_view kWptLine =
    "-1,%s,%2.6f,%2.6f,,2,1,5,,65535,%s,0,0,0,-777,7,0,17,7,5.0,0,,,\r\n";

// Header line 4 unless configured otherwise.
inline constexpr std::string_view kDefaultWptSiteLine = "www.example.com";

// Appends the waypoint line of a mark; a mark without points appends nothing.
void AppendWptLine(std::string& out, const TMarkInfo& mark);

}  // namespace waybook
