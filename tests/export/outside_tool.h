#pragma once
// Runs an outside program (gpsbabel, ogrinfo, xmllint...) that reads what
// the programs write, for the interop tests.

#include <string>
#include <vector>

namespace waybook::test {

struct ToolResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

// Runs the command (each argument quoted for the shell) and waits for it.
ToolResult RunTool(const std::vector<std::string>& argv);
// Whether the program is on the PATH.
bool Installed(const std::string& tool);

}  // namespace waybook::test
