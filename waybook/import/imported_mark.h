#pragma once
// What a reader of an outside file gives: plain marks, the icon files they
// bring along and the warnings about what was left out.

#include <string>
#include <vector>

namespace waybook {

struct TImportPoint {
  double Lon = 0;  // degrees, east positive, within -180..180
  double Lat = 0;  // degrees, north positive, within -90..90
};

// One mark as read. Texts are Windows-1251, as the tables hold them; line
// breaks in the description are CR LF. A closed outline keeps its closing
// point, so that the shape rule makes it a polygon.
struct TImportedMark {
  std::string Name;
  std::string Descr;
  std::string PicName;               // a plain file name in the icon folder, or empty
  std::vector<TImportPoint> Points;  // never empty
};

// An icon file that came with the marks (from a KMZ archive). Marks refer to
// it by `Name`; it is written into the icon folder only when the marks are
// put into the table, possibly under another name (see marks_import.h).
struct TImportIcon {
  std::string Name;  // Windows-1251 plain file name
  std::string Bytes;
};

// One file read. Warnings are UTF-8 texts for the user, each naming the file
// and, where there is one, the object.
struct TImportResult {
  std::vector<TImportedMark> Marks;
  std::vector<TImportIcon> Icons;
  std::vector<std::string> Warnings;
};

}  // namespace waybook
