// waybook: with "-exportMP", "-exportKMZ" or "-exportWPT" as the first
// argument it exports the visible marks of the tables beside the executable
// into the working directory and ends; otherwise it opens the editor window.

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <exception>

#include "UnMain.h"
#include "ui/batch_start.h"
#include "ui/editor_dialogs.h"
#include "ui/table_text.h"

namespace {

// A batch run shows no window, so it needs neither a display nor a platform
// plugin: the application object of Qt Core is enough.
int RunBatch(int argc, char** argv, const waybook::TBatchExport& batch) {
  QCoreApplication app(argc, argv);
  waybook::UseDotDecimalSeparator();
  try {
    waybook::RunBatchExport(batch, waybook::ExecutableDir());
  } catch (const std::exception& error) {
    const QByteArray message = waybook::FromMessageText(error.what()).toLocal8Bit();
    std::fprintf(stderr, "Application Error: %s\n", message.constData());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const waybook::TBatchExport* batch = waybook::FindBatchExport(argc, argv)) {
    return RunBatch(argc, argv, *batch);
  }
  QApplication app(argc, argv);
  waybook::UseDotDecimalSeparator();
  QApplication::setApplicationName(QStringLiteral("waybook"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(waybook::kApplicationTitle));
  // The program ends when the first window closes, whatever else is open.
  QApplication::setQuitOnLastWindowClosed(false);
  waybook::QtEditorDialogs dialogs;
  waybook::TfrmMain frmMain(dialogs, waybook::ExecutableDir());
  frmMain.show();
  return QApplication::exec();
}
