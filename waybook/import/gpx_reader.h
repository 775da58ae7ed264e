#pragma once
// GPX 1.0 and 1.1: every waypoint (wpt) gives a point mark, every route (rte)
// a line of its route points, every track segment (trkseg) a line; a track
// of several segments that make marks gives marks named "name (n)". Name from
// "name", description from "desc", else "cmt"; a waypoint's "sym" names its
// icon, sym + ".png" (whether the icon folder holds it is seen to on import,
// see ReadImportFile).

#include <string>

#include "import/imported_mark.h"

namespace waybook {

// Reads the marks of a GPX document held in `bytes` (parsed in place).
// Throws Error naming the file when the text is not XML or not GPX.
TImportResult ReadGpx(std::string bytes, const std::string& source);

}  // namespace waybook
