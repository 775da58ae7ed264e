// glyphsmith start-up: find the folder to work in ("-dir DIR" or a folder
// as the first argument, else the executable's own), create the window,
// handle the switches in order, otherwise show the window. A batch action
// that fails prints "Application Error: <message>" to standard error and
// exits with code 1; a "-dir" folder that does not exist is reported first.
// "--help" and "--version" print and end; without a display only the
// switches that act run.

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "UnMainTYP.h"
#include "glyph_error.h"
#include "start_folder.h"
#include "ui_language.h"

namespace {

// The switches, one line each; the text of "--help" and of an unknown option.
QString UsageText() {
  return QCoreApplication::translate(
      "glyphsmith",
      "Usage: glyphsmith [DIR] [-dir DIR] [-garmincolor] [-16x16 | -20x20 | -reindex]\n"
      "\n"
      "  -16x16        write the TYP source waybookTYP.TXT from the 16x16 bitmaps and end\n"
      "  -20x20        the same from the 20x20 bitmaps\n"
      "  -reindex      give every icon of ../MarksIcons a type code in Icons.ini and end\n"
      "  -garmincolor  reduce the icons' colours to the Garmin palette\n"
      "  -dir DIR      work in DIR in place of the program's own folder: its 16x16 and\n"
      "                20x20 bitmaps, its waybookTYP.TXT and DIR/../MarksIcons/Icons.ini\n"
      "  DIR           the same, given as the first argument (when it is a folder)\n"
      "  --help        show this text\n"
      "  --version     show the version\n"
      "Without a switch that acts, the window opens (on DIR when one is given).\n");
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

bool HasDisplay() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The steps before the window or the switches can start: "--help",
// "--version", an unknown option, the folder to work in and a display.
// Returns the exit code when the program ends here. Runs with the
// application object of Qt Core, which the translation needs.
std::optional<int> StartOrEnd(const std::vector<std::string>& args,
                              glyphsmith::TStartFolder& start) {
  for (const std::string& arg : args) {
    if (arg == "--help") {
      Print(stdout, UsageText());
      return 0;
    }
    if (arg == "--version") {
      std::printf("glyphsmith %s\n", GLYPHSMITH_VERSION);
      return 0;
    }
    if (arg.starts_with("--")) {
      std::fputs(glyphsmith::Message(
                     QT_TRANSLATE_NOOP("glyphsmith", "glyphsmith: unknown option '%1'\n"), {arg})
                     .c_str(),
                 stderr);
      Print(stderr, UsageText());
      return 2;
    }
  }
  try {
    start = glyphsmith::ReadStartFolder(args);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "glyphsmith: %s\n", error.what());
    return 1;
  }
  const bool acts =
      std::any_of(start.switches.begin(), start.switches.end(), [](const std::string& arg) {
        return arg == "-16x16" || arg == "-20x20" || arg == "-reindex";
      });
  if (!HasDisplay()) {
    if (!acts && std::getenv("QT_QPA_PLATFORM") == nullptr) {
      Print(stderr, QCoreApplication::translate(
                        "glyphsmith",
                        "glyphsmith: no display found; the switches run without one: "
                        "-16x16, -20x20, -reindex (see glyphsmith --help)\n"));
      return 1;
    }
    // Switches run without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // The parameters as given, before Qt takes out the options it knows.
  const std::vector<std::string> args(argv + 1, argv + argc);
  glyphsmith::TStartFolder start;
  {
    const QCoreApplication core(argc, argv);
    const TUiLanguage language;
    if (const std::optional<int> exitCode = StartOrEnd(args, start)) return *exitCode;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("glyphsmith"));
  const TUiLanguage language;
  try {
    TfrmMainTYP frmMainTYP(start.exeDir);
    if (const std::optional<int> exitCode = HandleSwitches(frmMainTYP, start.switches)) {
      return *exitCode;
    }
    frmMainTYP.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n",
                 glyphsmith::Message(QT_TRANSLATE_NOOP("glyphsmith", "Application Error: %1"),
                                     {error.what()})
                     .c_str());
    return 1;
  }
}
