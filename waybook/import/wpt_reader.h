#pragma once
// OziExplorer waypoint files, version 1.1: four header lines, then one
// comma-separated waypoint a line: name in field 2, latitude in 3, longitude
// in 4, description in 11. The text is Windows-1251 (UTF-8 when the file
// begins with its byte-order mark). A line of fewer than four fields, or
// with coordinates that are no numbers or out of range, is skipped with a
// warning.

#include <string>

#include "import/imported_mark.h"

namespace waybook {

// Throws Error naming the file when its first line is not the header of a
// waypoint file.
TImportResult ReadWpt(std::string_view bytes, const std::string& source);

}  // namespace waybook
