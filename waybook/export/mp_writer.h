#pragma once
// Polish-format map sources: a fixed header section, then one [POI],
// [POLYLINE] or [POLYGON] section per visible mark.
//
// Labels are the tables' Windows-1251 bytes (the header declares code page
// 1251); a line break in a label becomes one space and NUL bytes are dropped,
// so that a label stays on its line. Coordinates are latitude first.

#include <string>
#include <string_view>

#include "database/project/mark_info.h"
#include "export/type_codes.h"

namespace waybook {

// The header: the copyright text ("<name>,<year>"), then all object sections.
inline constexpr std::string_view kMpFileFrame =
    "[IMG ID]\r\n"
    "ID=00402377\r\n"
    "Name=Tarn.Marks\r\n"
    "Copyright=%s\r\n"
    "LblCoding=9\r\n"
    "CodePage=1251\r\n"
    "Levels=2\r\n"
    "Level0=22\r\n"
    "Level1=21\r\n"
    "Transparent=Y\r\n"
    "Preprocess=F\r\n"
    "POIIndex=N\r\n"
    "TreSize=511\r\n"
    "RgnLimit=1024\r\n"
    "[END-IMG ID]\r\n"
    "\r\n"
    "\r\n"
    "%s\r\n";

// Each object: coordinate text, type line ("Type=" included), label.
inline constexpr std::string_view kMpPoint =
    "[POI]\r\n"
    "Data0=%s\r\n"
    "%s\r\n"
    "Label=%s\r\n"
    "[END]\r\n";

inline constexpr std::string_view kMpPolyline =
    "[POLYLINE]\r\n"
    "Data0=%s\r\n"
    "%s\r\n"
    "Label=%s\r\n"
    "[END]\r\n";

inline constexpr std::string_view kMpPolygon =
    "[POLYGON]\r\n"
    "Data0=%s\r\n"
    "%s\r\n"
    "Label=%s\r\n"
    "[END]\r\n";

// One coordinate pair: Lat, Lon.
inline constexpr std::string_view kMpCoordinate = "(%2.6f,%2.6f)";

// Header line 4 after "Copyright=" unless configured otherwise.
inline constexpr std::string_view kDefaultMpCopyright = "waybook,2026";

// The lookup names of the type codes of lines and areas.
inline constexpr std::string_view kMpPolylineTypeName = "POLYLINE";
inline constexpr std::string_view kMpPolygonTypeName = "POLYGON";

// The text without its leading and trailing bytes of codes 0 to 32.
std::string_view TrimControlsAndSpaces(std::string_view text);

// Appends the object section of a mark, its type line looked up in the
// codes (a point by its icon name). A mark without points appends nothing;
// the caller decides on visibility.
void AppendMpObject(std::string& out, const TMarkInfo& mark, const TTypeCodes& codes);

}  // namespace waybook
