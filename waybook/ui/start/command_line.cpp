/*
 * Turns the program's arguments into one record that says what to run. The first argument decides
 * the kind: a batch export or an import reads its own later arguments and returns at once, while
 * the other kinds go on to a shared check for unknown options. An error is kept as a message text
 * and the argument it concerns, which CommandLineError joins into the line to show.
 */
#include "ui/start/command_line.h"

#include <string_view>

#include "database/datapacket/message_text.h"

namespace waybook {
namespace {

constexpr const char* kUnknownOption = QT_TRANSLATE_NOOP("waybook", "unknown option '%1'");

}  // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
  TCommandLine line;
  if (argc < 2 || argv[1] == nullptr) return line;
  const std::string_view first = argv[1];
  if (const TBatchExport* batch = FindBatchExport(argc, argv)) {
    line.kind = TCommandLine::Kind::Batch;
    line.batch = batch;
    // The first "-project" that has a value wins and other arguments are passed over: "-exportKMZ
    // -project /a -project /b" opens /a. The bound keeps the value inside the array.
    for (int i = 2; i + 1 < argc; ++i) {
      if (std::string_view(argv[i]) == "-project") {
        line.projectDir = argv[i + 1];
        break;
      }
    }
    return line;
  }
  if (first == "-import") {
    line.kind = TCommandLine::Kind::Import;
    for (int i = 2; i < argc; ++i) {
      const std::string_view arg = argv[i];
      // The value is stepped over here so that it is not taken for a file: "-import a.gpx
      // -category Huts b.kml" gives two files and the category Huts. When an option is repeated,
      // the last value stays.
      if ((arg == "-category" || arg == "-project") && i + 1 < argc) {
        (arg == "-category" ? line.category : line.projectDir) = argv[++i];
      } else if (arg == "-skip-duplicates") {
        line.importOptions.SkipMarksAlreadyThere = true;
      } else {
        line.files.emplace_back(arg);
      }
    }
    // Options alone are not enough: "-import -category Huts" ends here as an error.
    if (line.files.empty()) {
      line.kind = TCommandLine::Kind::Error;
      line.errorText = QT_TRANSLATE_NOOP("waybook", "-import needs at least one file");
    }
    return line;
  }
  if (first == "--help") {
    line.kind = TCommandLine::Kind::Help;
  } else if (first == "--version") {
    line.kind = TCommandLine::Kind::Version;
  } else if (first.starts_with("--")) {
    line.kind = TCommandLine::Kind::Error;
    line.errorText = kUnknownOption;
    line.errorArgument = first;
  } else if (!first.starts_with("-") && !first.empty()) {
    line.projectDir = first;
  }
  // Only a start of the window is checked, so "--help --other" still shows the help, while "/maps
  // --other" becomes an error naming "--other". Setting the kind also ends the loop, so the first
  // unknown option is the one reported. Later arguments without "--" are ignored.
  for (int i = 2; line.kind == TCommandLine::Kind::Window && i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--")) {
      line.kind = TCommandLine::Kind::Error;
      line.errorText = kUnknownOption;
      line.errorArgument = arg;
    }
  }
  return line;
}

std::string CommandLineError(const TCommandLine& line) {
  // A line without an error gives an empty string. The argument fills the message's %1; the
  // message about missing import files has none.
  return line.errorText == nullptr ? std::string() : Message(line.errorText, {line.errorArgument});
}

std::string UsageText() {
  return Message(QT_TRANSLATE_NOOP(
      "waybook",
      "Usage: waybook [DIR]\n"
      "       waybook -exportKMZ|-exportWPT|-exportMP|-exportGPX [-project DIR]\n"
      "       waybook -import FILE... [-category NAME] [-skip-duplicates] [-project DIR]\n"
      "\n"
      "  DIR                open the project in DIR (a folder holding Categorymarks.sml\n"
      "                     and marks.sml) in the window\n"
      "  -exportKMZ         write the visible categories' marks to waybook.kmz\n"
      "  -exportWPT         write them to waybook.wpt (OziExplorer waypoints)\n"
      "  -exportMP          write them to waybook.mp (Polish-format map source)\n"
      "  -exportGPX         write them to waybook.gpx (GPX 1.1)\n"
      "  -import FILE... [-category NAME] [-skip-duplicates] [-project DIR]\n"
      "                     add the marks of KML, KMZ, GPX and waypoint files to the category\n"
      "                     NAME (created when missing; else the first category) and save\n"
      "  -skip-duplicates   after -import: leave out the marks the category holds already\n"
      "                     (the same name in any letter case, the same kind of shape and\n"
      "                     every point within 10 m)\n"
      "  -project DIR       after an export switch or -import: the tables come from DIR\n"
      "                     instead of the program's folder; files are written in the\n"
      "                     working folder\n"
      "  --help             show this text\n"
      "  --version          show the version\n"));
}

}  // namespace waybook
