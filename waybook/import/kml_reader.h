#pragma once
// KML documents (2.0 to 2.3): every Placemark at any depth, with its name,
// description, icon and geometry. Point, LineString, LinearRing, Polygon
// (outer boundary; inner ones are dropped with a warning) and Track (KML 2.3
// or gx:Track, a path of its "coord" points) each give a mark; the parts of a
// MultiGeometry and the tracks of a MultiTrack give a mark each, named
// "name (n)" when more than one of them makes a mark. A description holding
// markup keeps it as written. A placemark's icon is the href of its own
// Style, else of the Style or StyleMap (its "normal" style) that its styleUrl
// names in the document.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_log.h"
#include "import/imported_mark.h"

namespace waybook {

// Gives the icon name ("" for none) of an icon href (UTF-8, as written).
using KmlIconNamer = std::function<std::string(std::string_view href)>;

// Reads the marks of a KML document held in `bytes` (parsed in place).
// Throws Error naming the file when the text is not XML or not KML.
void ReadKmlDocument(std::string& bytes, ImportLog& log, const KmlIconNamer& iconName,
                     std::vector<TImportedMark>& marks);

// A KML file: icons are named by the file name at the end of their href.
TImportResult ReadKml(std::string bytes, const std::string& source);

// The file name at the end of an href ("http://x/a%20b.png?s=1" gives
// "a b.png"), in Windows-1251; empty when that is no plain file name or
// longer than a "picname" can hold (a warning says so).
std::string HrefIconName(std::string_view href, ImportLog& log);

}  // namespace waybook
