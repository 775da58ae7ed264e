#pragma once
// The start of the program: the batch switches, the folder of the
// executable and the number format.

#include <string>
#include <string_view>
#include <vector>

#include "export/export_scope.h"
#include "export/marks_exporter.h"
#include "import/marks_import.h"

namespace waybook {

using ExportOperation = void (MarksExporter::*)(TExportScope, std::string);

struct TBatchExport {
  std::string_view switchText;  // the whole first argument, letter case included
  ExportOperation operation;
  std::string_view fileName;  // written in the working directory
};

// The batch export the first argument names, or nullptr: "-exportMP",
// "-exportKMZ" or "-exportWPT", compared exactly. Later arguments are ignored.
const TBatchExport* FindBatchExport(int argc, const char* const* argv);

// Opens the folder as the project, as "Load" does for the executable's
// folder, and exports the marks of every visible category to the batch
// export's file. Throws on every failure; asks nothing and saves nothing.
void RunBatchExport(const TBatchExport& batch, const std::string& exeDir,
                    const ExportSettings& settings = {});

// Opens the folder as the project, adds the marks of the files to the
// category of that name (made, visible, when there is none; the first
// category when the name is empty) and saves with backups; then prints each
// warning on standard error ("Warning: <file>: <object>: <problem>") and the
// report on standard output (ImportReportText). Throws on every failure;
// nothing is saved or printed then.
void RunBatchImport(const std::vector<std::string>& files, const std::string& category,
                    const std::string& projectDir, const TImportOptions& options = {});

// The folder of the running executable, ending with a separator. Needs the
// application object.
std::string ExecutableDir();

// Numbers are formatted and read with "." whatever the user's locale says.
void UseDotDecimalSeparator();

}  // namespace waybook
