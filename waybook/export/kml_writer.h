#pragma once
// KML 2.0 documents: the document frame and one placemark per mark.
//
// The document is UTF-8: names, descriptions and icon references are
// converted from the tables' Windows-1251 text. "&", "<" and ">" in names and
// icon references become entities; descriptions stand in CDATA sections. Bytes
// that XML 1.0 does not allow (control characters other than TAB, LF and CR)
// are dropped, and "]]>" in a description is split over two CDATA sections,
// so the document is well-formed whatever the tables hold. Indents mix tabs
// and spaces exactly as below; every template line ends with CR LF.

#include <filesystem>
#include <string>
#include <string_view>

#include "database/project/mark_info.h"

namespace waybook {

// The frame: its "%s" receives all placemarks. The last line has no line
// break; the file step adds one.
inline constexpr std::string_view kKmlDocumentFrame =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<kml xmlns=\"http://earth.google.com/kml/2.0\">\r\n"
    "<Document>\r\n"
    "%s</Document>\r\n"
    "</kml>";

// Name, description, Color1, coordinate list.
inline constexpr std::string_view kKmlLinePlacemark =
    "\t\t<Placemark>\r\n"
    "\t\t\t<name>%s</name>\r\n"
    "     <description>\r\n"
    "       <![CDATA[%s]]>\r\n"
    "     </description>\r\n"
    "\t    <Style>\r\n"
    "    \t\t<LineStyle>\r\n"
    "\t\t      <color>%s</color>\r\n"
    "\t\t\t    <width>3</width>\r\n"
    "\t       \t</LineStyle>\r\n"
    "\t    </Style>\r\n"
    "\t\t  <LineString>\r\n"
    "\t\t\t  <tessellate>1</tessellate>\r\n"
    "\t\t\t  <coordinates>%s\t\t\t  </coordinates>\r\n"
    "\t\t\t</LineString>\r\n"
    "\t\t</Placemark>\r\n";

// Name, description, Color1 (outline), Color2 (fill), coordinate list.
inline constexpr std::string_view kKmlPolygonPlacemark =
    "\t\t<Placemark>\r\n"
    "\t\t\t<name>%s</name>\r\n"
    "     <description>\r\n"
    "       <![CDATA[%s]]>\r\n"
    "     </description>\r\n"
    "\t    <Style>\r\n"
    "    \t\t<LineStyle>\r\n"
    "\t\t      <color>%s</color>\r\n"
    "\t\t\t    <width>3</width>\r\n"
    "\t     \t</LineStyle>\r\n"
    "    \t\t<PolyStyle>\r\n"
    "      \t\t<color>%s</color>\r\n"
    "    \t\t</PolyStyle>\r\n"
    "\t    </Style>\r\n"
    "     <Polygon><outerBoundaryIs>\r\n"
    "\t\t    <LinearRing>\r\n"
    "\t\t\t    <tessellate>1</tessellate>\r\n"
    "\t\t\t      <coordinates>%s\t\t\t  </coordinates>\r\n"
    "\t\t\t</LinearRing>\r\n"
    "    </outerBoundaryIs></Polygon>\r\n"
    "\t\t</Placemark>\r\n";

// Name, description, icon reference, Lon and Lat of the first point.
inline constexpr std::string_view kKmlPointPlacemark =
    "\t\t<Placemark>\r\n"
    "\t\t\t<name>%s</name>\r\n"
    "     <description>\r\n"
    "       <![CDATA[%s]]>\r\n"
    "     </description>\r\n"
    "\t    <Style>\r\n"
    "    \t\t<IconStyle>\r\n"
    "    \t  \t<Icon>\r\n"
    "\t\t        <href>%s</href>\r\n"
    "\t      \t</Icon>\r\n"
    "\t     \t</IconStyle>\r\n"
    "\t    </Style>\r\n"
    "     <Point>\r\n"
    "      <coordinates>%2.6f,%2.6f,0 </coordinates>\r\n"
    "     </Point>\r\n"
    "  </Placemark>\r\n";

// One point of a line's or polygon's coordinate list: Lon, Lat.
inline constexpr std::string_view kKmlCoordinate = "%2.6f,%2.6f,0 ";

// Windows-1251 text as UTF-8 element content: XML-forbidden bytes dropped,
// "&", "<" and ">" as entities.
void AppendKmlEscapedText(std::string& out, std::string_view text);

// Windows-1251 text as the content of a CDATA section opened by the
// template: forbidden bytes dropped, "]]>" split over two sections.
void AppendKmlCDataText(std::string& out, std::string_view text);

// What stands before an icon name in a point's reference when the icon is
// referred to on disk: the icon folder's path with a trailing separator,
// as escaped UTF-8. A folder name that is not UTF-8 is read as Windows-1251.
std::string KmlIconFolderReference(const std::filesystem::path& iconFolder);

// Appends the placemark of a mark; `iconPrefix` (escaped UTF-8, see
// KmlIconFolderReference) is put before the icon name, empty in a KMZ
// archive. A mark without points appends nothing.
void AppendKmlPlacemark(std::string& out, const TMarkInfo& mark, std::string_view iconPrefix);

}  // namespace waybook
