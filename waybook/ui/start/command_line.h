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
  std::string error;  // for Kind::Error
  // For Kind::Import: the files, the category's name and "-skip-duplicates".
  std::vector<std::string> files;
  std::string category;
  TImportOptions importOptions;
};

// Arguments after a batch switch other than "-project DIR" are ignored, as
// is a first argument that starts with a single "-" and names no switch. An
// unknown argument starting with "--" is an error.
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// One line per switch, for "--help" and after an error.
std::string UsageText();

}  // namespace waybook
