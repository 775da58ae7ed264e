// The window's exports and imports.
#include <QCoreApplication>

#include <filesystem>
#include <optional>

#include "UnMain.h"
#include "database/project/project_icons.h"
#include "import/marks_import.h"
#include "ui/dialogs/work_progress.h"
#include "ui/grid/table_text.h"

namespace waybook {
namespace {

// "N warnings:" and the first five of them, for the detail of a report box.
QString WarningsDetail(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return {};
  QString detail = QCoreApplication::translate("waybook::TfrmMain", "%n warnings:", nullptr,
                                               int(warnings.size()));
  for (std::size_t i = 0; i < warnings.size() && i < 5; ++i) {
    detail += QChar('\n') + QString::fromStdString(warnings[i]);
  }
  return detail;
}

}  // namespace

std::string TfrmMain::AskExportFileName(TExportFormat format) {
  const TExportPreset& preset = ExportPreset(format);
  const auto text = [](std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
  };
  wait_.reset();
  const QString file = dialogs_.AskSaveFileName(
      this, TSaveDialogPreset{
                text(preset.DefaultExt), text(preset.FileName),
                QCoreApplication::translate("waybook", std::string(preset.Filter).c_str())});
  // The pass and the file step that follow may take a while.
  if (!file.isEmpty()) wait_.emplace();
  return ToPathText(file);
}

// A pass that runs longer than half a second shows its progress; its
// "Cancel" leaves no file behind and the count report out.
void TfrmMain::RunExport(ExportOperation operation, TExportScope scope, bool showCount) {
  // A search running in slices would change what the pass walks: the pass
  // then takes no events.
  std::optional<WorkProgress> progress;
  if (!find_->Running()) {
    exporter_.Context().progress = [&](std::size_t done, std::size_t total) {
      if (!progress) {
        progress.emplace(this, tr("Exporting..."), true, dialogs_.ProgressDelayMs());
      }
      return progress->Step(done, total);
    };
  }
  const bool done = RunCommand(
      [&] {
        exporter_.Context().projectDir = project_.ProjectDir();
        (exporter_.*operation)(scope, std::string());
      },
      false);
  exporter_.Context().progress = {};
  progress.reset();
  if (!done || !showCount || exporter_.Cancelled()) return;
  if (const auto report = exporter_.ShowExportCount()) {
    dialogs_.ShowMessage(this, QString::fromStdString(*report),
                         WarningsDetail(exporter_.Warnings()));
  }
}

void TfrmMain::mnExportVisiblelKMLClick() {
  RunExport(&MarksExporter::ExportKml, TExportScope::esVisible, true);
}
void TfrmMain::mnExportVisibleKMZClick() {
  RunExport(&MarksExporter::ExportKmz, TExportScope::esVisible, true);
}
void TfrmMain::mnExportSelectedWPTClick() {
  RunExport(&MarksExporter::ExportWpt, TExportScope::esVisible, true);
}
void TfrmMain::mnExportVisiblelMPClick() {
  RunExport(&MarksExporter::ExportMp, TExportScope::esVisible, true);
}
void TfrmMain::mnExportCatalogToKmlClick() {
  RunExport(&MarksExporter::ExportKml, TExportScope::esCategory, true);
}
void TfrmMain::mnExportCatalogToWptClick() {
  RunExport(&MarksExporter::ExportWpt, TExportScope::esCategory, true);
}
void TfrmMain::ExportCatalogToKmzClick() {
  RunExport(&MarksExporter::ExportKmz, TExportScope::esCategory, true);
}
void TfrmMain::mnSaveSelectedToKmlClick() {
  RunExport(&MarksExporter::ExportKml, TExportScope::esSelected, false);
}
void TfrmMain::mnSaveSelectedToWptClick() {
  RunExport(&MarksExporter::ExportWpt, TExportScope::esSelected, false);
}
void TfrmMain::mnExportToKmzClick() {
  RunExport(&MarksExporter::ExportKmz, TExportScope::esSelected, false);
}

// Marks of KML, KMZ, GPX and waypoint files become new marks of the current
// category, or of a new category for each file, pending like any edit;
// nothing is saved by the import. Reading the files shows its progress and
// can be cancelled, which adds nothing; adding the marks to the table cannot.
void TfrmMain::Import1Click() {
  DataTable& cats = project_.CDCats();
  if (!cats.Active() || cats.IsEmpty()) {
    dialogs_.ShowError(this, tr("Open a project and pick a category to import into."));
    return;
  }
  const TImportChoice chosen = dialogs_.AskImport(this);
  if (chosen.files.isEmpty()) return;
  const bool newCategories = chosen.target == TImportTarget::itNewCategoryEach;
  // The marks go into the current category, which a search does not show.
  if (find_->Searching()) find_->Accept();
  std::vector<std::filesystem::path> files;
  for (const QString& file : chosen.files) files.emplace_back(ToPathText(file));
  std::string category;
  WorkProgress progress(this, tr("Importing..."), true, dialogs_.ProgressDelayMs());
  TImportOptions options{chosen.skipMarksAlreadyThere && !newCategories};
  options.Adding = [&](std::size_t added, std::size_t total) {
    progress.ShowWithoutEvents(tr("Adding %n marks...", nullptr, int(total)), added, total);
  };
  // A file is read in one piece: the bar is busy meanwhile.
  const ImportProgress reading = [&](std::size_t fileDone, std::size_t total) {
    if (fileDone < total) {
      QString label = tr("Reading %1").arg(FromPathText(files[fileDone].filename().string()));
      if (total > 1) label += tr(" (%1 of %2)").arg(fileDone + 1).arg(total);
      progress.SetLabel(label + QStringLiteral("..."));
    }
    return progress.Step(0, 0);
  };
  TImportSummary summary;
  const bool done = RunCommand(
      [&] {
        const std::filesystem::path icons =
            std::filesystem::path(project_.ProjectDir()) / kIconFolder;
        if (newCategories) {
          summary = ImportFilesIntoNewCategories(cats, project_.CDMarks(), files, icons, reading,
                                                 options);
          for (const std::string& name : summary.NewCategories) {
            if (!category.empty()) category += "\", \"";
            category += FromTableText(name).toStdString();
          }
        } else {
          category = FromTableText(cats.AsString(cats.Field("name"))).toStdString();
          summary = ImportFiles(project_.CDMarks(), cats.AsInteger(cats.Field("id")), files, icons,
                                reading, options);
        }
        if (summary.Imported > 0) project_.LoadIconImages(project_.ProjectDir());
      },
      true);
  progress.Close();
  if (!done || summary.Cancelled) return;
  edit_->History().NameStep(tr("import of %n marks", nullptr, static_cast<int>(summary.Imported)));
  dialogs_.ShowMessage(this,
                       QString::fromStdString(ImportReportText(summary, files.size(), category)),
                       WarningsDetail(summary.Warnings));
}

}  // namespace waybook
