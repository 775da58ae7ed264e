/*
 * Serves a command-line export. FindBatchExport compares the first argument with a fixed table,
 * and RunBatchExport opens the project in exeDir, then calls the exporter method that the entry
 * points to.
 */
#include "ui/batch_start.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <clocale>

#include "database/project.h"
#include "ui/table_text.h"

namespace waybook {
namespace {

constexpr std::array<TBatchExport, 3> kBatchExports{{
    {"-exportMP", &MarksExporter::ExportMp, "waybook.mp"},
    {"-exportKMZ", &MarksExporter::ExportKmz, "waybook.kmz"},
    {"-exportWPT", &MarksExporter::ExportWpt, "waybook.wpt"},
}};

}  // namespace

// Null means no batch export was asked for; any other result points into the static table and
// stays valid. The match is exact, so "-exportmp" finds nothing.
const TBatchExport* FindBatchExport(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return nullptr;
  const std::string_view first = argv[1];
  for (const TBatchExport& batch : kBatchExports) {
    if (first == batch.switchText) return &batch;
  }
  return nullptr;
}

void RunBatchExport(const TBatchExport& batch, const std::string& exeDir,
                    const ExportSettings& settings) {
  MarksProject project;
  project.OpenProject(exeDir);
  MarksExporter exporter(ExportContext{
      project.CDCats(), project.CDMarks(), project.ProjectDir(), exeDir, {}, {}, settings});
  (exporter.*batch.operation)(TExportScope::esVisible, std::string(batch.fileName));
}

std::string ExecutableDir() {
  std::string dir = ToPathText(QCoreApplication::applicationDirPath());
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Has to follow the construction of QCoreApplication, which on Unix sets the C locale from the
// environment.
void UseDotDecimalSeparator() {
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
}

}  // namespace waybook
