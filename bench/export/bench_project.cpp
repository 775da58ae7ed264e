// export-bench-project: a project of point marks for the export benchmark.
//
//   export-bench-project <root> <marks> [<name prefix>]
//
// Writes <root>/app/{Categorymarks.sml,marks.sml,MarksIcons/*.png} (every
// category visible, every mark a visible point), the icon index
// <root>/MarksIcons/Icons.ini, and <root>/points.gpx holding the same points
// with the same names and descriptions, the input of the reference
// conversions. With a prefix, every name begins with it.
#include <cstdio>
#include <exception>
#include <string>

#include "point_project.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: export-bench-project <root> <marks> [<name prefix>]\n");
    return 2;
  }
  try {
    auto project = waybook::bench::PointMarkProject(std::stoll(argv[2]));
    if (argc == 4) waybook::bench::AddNamePrefix(project, argv[3]);
    waybook::bench::WriteBenchProject(argv[1], project);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "export-bench-project: %s\n", e.what());
    return 1;
  }
  return 0;
}
