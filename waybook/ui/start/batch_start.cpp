/*
 * Runs an export or an import from the command line without a window. Both open the project, show
 * their progress on standard error and let failures leave as exceptions. The export calls the
 * exporter's method that the switch table pairs with the switch. The import holds the folder lock
 * from before the tables are read until they are saved, picks the category by moving the cursor of
 * the category table, and prints its report only after the save has succeeded.
 */
#include "ui/start/batch_start.h"

#include <QCoreApplication>
#include <QLocale>

#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/project/orphan_marks.h"
#include "database/project/project.h"
#include "database/project/project_icons.h"
#include "ui/grid/table_text.h"
#include "ui/start/terminal_progress.h"

namespace waybook {
namespace {

// FindBatchExport hands out pointers into this table; it has static storage, so they stay valid
// for the whole run.
constexpr std::array<TBatchExport, 4> kBatchExports{{
    {"-exportMP", &MarksExporter::ExportMp, "waybook.mp"},
    {"-exportKMZ", &MarksExporter::ExportKmz, "waybook.kmz"},
    {"-exportWPT", &MarksExporter::ExportWpt, "waybook.wpt"},
    {"-exportGPX", &MarksExporter::ExportGpx, "waybook.gpx"},
}};

// A warning on a line of its own on standard error, in the terminal's
// encoding.
void printWarning(const QString& warning) {
  std::fputs(QCoreApplication::translate("waybook", "Warning: %1\n").arg(warning).toLocal8Bit(),
             stderr);
}

// Saves, breaking the hard links of a table after saying so: a batch run has
// nobody to ask.
SaveReport saveProject(MarksProject& project) {
  // Only a hard link error leads to a second attempt, this time with the links broken; any other
  // error, and one from the second attempt, goes to the caller.
  try {
    return project.SaveProject();
  } catch (const HardLinkError& e) {
    printWarning(FromMessageText(e.what()));
    return project.SaveProject(SaveMode::MergeChanges, SaveLinks::Break);
  }
}

// Each on a line of its own on standard error, in the terminal's encoding.
void printWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    printWarning(FromMessageText(warning));
  }
}

}  // namespace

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
  TerminalProgress progress(STDERR_FILENO);
  MarksProject project;
  progress.Show(Message(QT_TRANSLATE_NOOP("waybook", "Opening the project")));
  project.OpenProject(exeDir);
  // Progress and warnings share standard error, so the progress line is removed before the
  // warnings are written.
  progress.Clear();
  printWarnings(project.OpenWarnings());
  // No export writes marks of no category: say how many stay out.
  if (const auto orphans = int(CountOrphanMarks(project.CDCats(), project.CDMarks()))) {
    printWarning(QCoreApplication::translate(
                     "waybook",
                     "%n marks belong to no category and are not exported; open the project in "
                     "the window to put them into the category \"%1\"",
                     nullptr, orphans)
                     .arg(FromTableText(kRecoveredCategory)));
  }
  MarksExporter exporter(ExportContext{
      project.CDCats(), project.CDMarks(), project.ProjectDir(), exeDir, {}, {}, settings});
  // Without an active progress display the exporter gets no callback. The callback holds a
  // reference to the display, which is declared before the exporter and so outlives it.
  if (progress.Active()) {
    exporter.Context().progress = [&](std::size_t done, std::size_t total) {
      progress.Update(Message(QT_TRANSLATE_NOOP("waybook", "Exporting")), done, total);
      return true;
    };
  }
  progress.Show(Message(QT_TRANSLATE_NOOP("waybook", "Exporting")));
  (exporter.*batch.operation)(TExportScope::esVisible, std::string(batch.fileName));
  progress.Clear();
  printWarnings(exporter.Warnings());
}

void RunBatchImport(const std::vector<std::string>& files, const std::string& category,
                    const std::string& projectDir, const TImportOptions& options) {
  TerminalProgress progress(STDERR_FILENO);
  MarksProject project;
  // From reading the tables to writing them no other save may come between:
  // two runs at once would each make the category, or each add the marks.
  project.HoldFolderLock(projectDir);
  progress.Show(Message(QT_TRANSLATE_NOOP("waybook", "Opening the project")));
  project.OpenProject(projectDir);
  progress.Clear();
  printWarnings(project.OpenWarnings());
  DataTable& cats = project.CDCats();
  const std::size_t nameField = cats.Field("name");
  std::string name = ToTableText(QString::fromStdString(category));
  // The name is stored cut to its field's width: it is looked for as stored.
  const int width = cats.Packet().fields[nameField].width;
  // With a width of 20, a name of 25 bytes is looked for by its first 20. Otherwise a second run
  // would not find the category the first run stored and would insert it again. A width of zero or
  // less cuts nothing.
  const bool cut = width > 0 && name.size() > std::size_t(width);
  if (cut) name.resize(std::size_t(width));
  bool found = false;
  // The break leaves the cursor on the category found, and the name and id are read from the
  // current record further down. So each way of choosing a category must end with the cursor on
  // it. Names are compared exactly, letter case included.
  for (cats.First(); !cats.Eof() && !category.empty(); cats.Next()) {
    if (cats.AsString(nameField) == name) {
      found = true;
      break;
    }
  }
  if (!found && !category.empty()) {
    cats.Insert();
    cats.SetAsString(nameField, name);
    cats.SetBoolean(cats.Field("visible"), true);
    cats.Post();
  } else if (!found) {
    // No name was given: the first category is taken, and an empty table ends the import before
    // any file is read.
    cats.First();
    if (cats.IsEmpty()) {
      throw Error(
          Message(QT_TRANSLATE_NOOP("waybook", "The project has no category to import into")));
    }
  }
  // Taken from the record, so the report names the category as it is stored, even when the name
  // was cut or none was given.
  const std::string categoryName = cats.AsString(nameField);
  std::vector<std::filesystem::path> paths(files.begin(), files.end());
  TImportOptions told = options;
  ImportProgress reading;
  if (progress.Active()) {
    told.Adding = [&](std::size_t added, std::size_t total) {
      progress.Update(Message(QT_TRANSLATE_NOOP("waybook", "Adding marks")), added, total);
    };
    reading = [&](std::size_t read, std::size_t total) {
      progress.Update(Message(QT_TRANSLATE_NOOP("waybook", "Reading files")), read, total);
      return true;
    };
  }
  progress.Show(Message(QT_TRANSLATE_NOOP("waybook", "Reading files")), 0, paths.size());
  const TImportSummary summary =
      ImportFiles(project.CDMarks(), cats.AsInteger(cats.Field("id")), paths,
                  std::filesystem::path(project.ProjectDir()) / kIconFolder, reading, told);
  progress.Show(Message(QT_TRANSLATE_NOOP("waybook", "Saving")));
  // The warnings collected while importing and the report wait until this returns: if the save
  // throws, no report claims that marks were added.
  const SaveReport saved = saveProject(project);
  progress.Clear();
  project.ReleaseFolderLock();
  if (cut) {
    printWarning(QCoreApplication::translate(
                     "waybook", "the category name is cut to %n characters: \"%1\"", nullptr, width)
                     .arg(FromTableText(categoryName)));
  }
  printWarnings(summary.Warnings);
  printWarnings(saved.Warnings);
  // The report alone goes to standard output, so it can be piped on without the warnings.
  const QString report = QString::fromStdString(
      ImportReportText(summary, files.size(), FromTableText(categoryName).toStdString()));
  std::printf("%s\n", report.toLocal8Bit().constData());
}

std::string ExecutableDir() {
  std::string dir = ToPathText(QCoreApplication::applicationDirPath());
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

void UseDotDecimalSeparator() {
  // Two settings are needed: the first governs C functions such as printf and strtod, the second
  // each QLocale made by default. Call this after the application object is made, because on Unix
  // its constructor sets the C locale from the environment, and 1.5 could again be written as
  // "1,5".
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
}

}  // namespace waybook
