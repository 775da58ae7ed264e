// waybook: with "-exportMP", "-exportKMZ" or "-exportWPT" as the first
// argument it exports the visible marks of the tables beside the executable
// (or of "-project DIR") into the working directory and ends; "--help" and
// "--version" print and end; otherwise it opens the editor window, on the
// project folder given as the first argument if there is one.

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "UnMain.h"
#include "database/datapacket/message_text.h"
#include "database/project/project.h"
#include "database/project/recovery_journal.h"
#include "ui/dialogs/editor_dialogs.h"
#include "ui/grid/table_text.h"
#include "ui/start/batch_start.h"
#include "ui/start/command_line.h"
#include "ui/start/quit_signals.h"
#include "ui/start/ui_language.h"
#include "ui/start/user_settings.h"
#include "ui/start/window_application.h"
#include "version.h"

namespace {

// Writes a text the user reads to a stream, in the terminal's encoding.
void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

// A folder named on the command line must exist before anything opens it.
bool CheckProjectDir(const std::string& dir) {
  std::error_code error;
  if (dir.empty() || std::filesystem::is_directory(dir, error)) return true;
  std::fputs(waybook::Message(QT_TRANSLATE_NOOP("waybook",
                                                "waybook: the project folder '%1' does not exist "
                                                "or is not a folder\n"),
                              {dir})
                 .c_str(),
             stderr);
  return false;
}

// A batch run never restores what a window left unsaved; it says that
// there is something to restore.
void NoteRecoveryJournals(const std::string& dir) {
  for (const waybook::FoundJournal& found :
       waybook::FindJournals(waybook::ProjectDirFromPath(dir))) {
    std::fputs(waybook::Message(
                   QT_TRANSLATE_NOOP("waybook",
                                     "Warning: a window left unsaved changes of this project in "
                                     "'%1'; open the project in the window to restore or discard "
                                     "them\n"),
                   {found.file.native()})
                   .c_str(),
               stderr);
  }
}

// A batch run shows no window, so it needs neither a display nor a platform
// plugin: the application object of Qt Core is enough.
int RunBatch(const waybook::TCommandLine& line) {
  waybook::UseDotDecimalSeparator();
  try {
    const std::string dir = line.projectDir.empty() ? waybook::ExecutableDir()
                                                    : waybook::ProjectDirFromPath(line.projectDir);
    NoteRecoveryJournals(dir);
    if (line.kind == waybook::TCommandLine::Kind::Import) {
      waybook::RunBatchImport(line.files, line.category, dir, line.importOptions);
    } else {
      waybook::RunBatchExport(*line.batch, dir, waybook::ReadExportSettings());
    }
  } catch (const std::exception& error) {
    Print(stderr, QCoreApplication::translate("waybook", "Application Error: %1\n")
                      .arg(waybook::FromMessageText(error.what())));
    return 1;
  }
  return 0;
}

// Qt ends the process when it cannot reach a display; say so first, and
// how to run without one.
bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0' && std::string(platform) != "xcb" &&
      std::string(platform) != "wayland") {
    return true;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Everything but the window: "--help", "--version", a wrong command line,
// the batch runs and the note that there is no display. The application
// object of Qt Core is enough, and the translation needs one.
int RunWithoutWindow(int argc, char** argv, const waybook::TCommandLine& line) {
  const QCoreApplication app(argc, argv);
  const waybook::TUiLanguage language;
  switch (line.kind) {
    case waybook::TCommandLine::Kind::Help:
      std::fputs(waybook::UsageText().c_str(), stdout);
      return 0;
    case waybook::TCommandLine::Kind::Version:
      std::printf("waybook %s\n", waybook::kVersion);
      return 0;
    case waybook::TCommandLine::Kind::Error:
      std::fprintf(stderr, "waybook: %s\n%s", waybook::CommandLineError(line).c_str(),
                   waybook::UsageText().c_str());
      return 2;
    case waybook::TCommandLine::Kind::Batch:
    case waybook::TCommandLine::Kind::Import:
      if (!CheckProjectDir(line.projectDir)) return 1;
      return RunBatch(line);
    case waybook::TCommandLine::Kind::Window:
      break;
  }
  if (!CheckProjectDir(line.projectDir)) return 1;
  Print(stderr, QCoreApplication::translate(
                    "waybook",
                    "waybook: no display found; the batch switches run without one: "
                    "-exportKMZ, -exportWPT, -exportMP, -exportGPX (see waybook --help)\n"));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const waybook::TCommandLine line = waybook::ParseCommandLine(argc, argv);
  if (line.kind != waybook::TCommandLine::Kind::Window || !DisplayAvailable()) {
    return RunWithoutWindow(argc, argv, line);
  }
  const std::unique_ptr<QApplication> app = waybook::MakeWindowApplication(argc, argv);
  const waybook::TUiLanguage language;
  if (!CheckProjectDir(line.projectDir)) return 1;
  waybook::UseMapPluginFolders(QCoreApplication::applicationDirPath());
  QApplication::setApplicationName(QStringLiteral("waybook"));
  QApplication::setApplicationVersion(QString::fromUtf8(waybook::kVersion));
  QApplication::setApplicationDisplayName(QString::fromUtf8(waybook::kApplicationTitle));
  waybook::QtEditorDialogs dialogs;
  waybook::TfrmMain frmMain(dialogs, waybook::ExecutableDir());
  // At a logout or shutdown nobody can answer a question: the unsaved
  // changes stay in the recovery journals, and the program ends.
  const waybook::QuitSignals quitSignals([&frmMain] {
    frmMain.FlushJournals();
    QCoreApplication::exit(0);
  });
#ifndef QT_NO_SESSIONMANAGER
  QObject::connect(app.get(), &QGuiApplication::commitDataRequest, &frmMain,
                   [&frmMain](QSessionManager& manager) { frmMain.CommitSessionData(manager); });
#endif
  frmMain.show();
  if (!line.projectDir.empty()) frmMain.OpenProjectAtStart(line.projectDir);
  return QApplication::exec();
}
