// export-batch: one batch export as the program's switches run it, from
// opening the tables to the finished file, for timing the whole process.
//
//   export-batch -exportKMZ|-exportWPT|-exportMP <project dir>
//
// The project directory also stands for the program's folder (icons). The
// output goes to waybook.kmz, waybook.wpt or waybook.mp in the working
// directory.
#include <cstdio>
#include <exception>
#include <string_view>

#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "export/marks_exporter.h"

int main(int argc, char** argv) {
  using namespace waybook;
  if (argc != 3) {
    std::fprintf(stderr, "usage: export-batch -exportKMZ|-exportWPT|-exportMP <project dir>\n");
    return 2;
  }
  const std::string_view command = argv[1];
  const std::filesystem::path dir = argv[2];
  try {
    DataTable cats("CDCats");
    DataTable marks("CDMarks");
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.LoadFromFile(dir / kCategoriesFile);
    marks.LoadFromFile(dir / kMarksFile);
    MarksExporter exporter(ExportContext{cats, marks, dir, dir, {}, {}, {}});
    if (command == "-exportKMZ") {
      exporter.ExportKmz(TExportScope::esVisible, "waybook.kmz");
    } else if (command == "-exportWPT") {
      exporter.ExportWpt(TExportScope::esVisible, "waybook.wpt");
    } else if (command == "-exportMP") {
      exporter.ExportMp(TExportScope::esVisible, "waybook.mp");
    } else {
      std::fprintf(stderr, "export-batch: unknown switch\n");
      return 2;
    }
    std::printf("%d\n", exporter.ExportCount());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "export-batch: %s\n", e.what());
    return 1;
  }
  return 0;
}
