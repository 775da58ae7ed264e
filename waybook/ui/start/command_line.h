#pragma once
// The command line of waybook: a batch switch as the first argument (with
// an optional "-project DIR" after it), "--help", "--version", or the
// window, with an optional project folder to open at start.

#include <string>
#include <vector>

#include "ui/start/batch_start.h"

namespace waybook {

struct TCommandLine {
  enum class Kind { Window, Batch, Import, Help, Version, Error };
  Kind kind = Kind::Window;
  const TBatchExport* batch = nullptr;
  // The folder given on the command line; empty when none was given.
  std::string projectDir;
  // For Kind::Error: the English text (with "%1" for the argument) and the
  // argument; CommandLineError gives the message.
  const char* errorText = nullptr;
  std::string errorArgument;
  // For Kind::Import: the files, the category's name and "-skip-duplicates".
  std::vector<std::string> files;
  std::string category;
  TImportOptions importOptions;
};

// Arguments after a batch switch other than "-project DIR" are ignored, as
// is a first argument that starts with a single "-" and names no switch. An
// unknown argument starting with "--" is an error.
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// What is wrong with a command line of Kind::Error, in the user's language.
std::string CommandLineError(const TCommandLine& line);

// One line per switch, for "--help" and after an error, in the user's
// language.
std::string UsageText();

}  // namespace waybook
