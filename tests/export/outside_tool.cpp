/*
 * Joins the quoted arguments into one shell command, reads its merged output through a pipe to the
 * end, then takes the exit code from pclose.
 */
#include "outside_tool.h"

#include <stdio.h>
#include <sys/wait.h>

#include <cstdio>

namespace waybook::test {
namespace {

std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  // A quote closes the string, adds \' and reopens it: it's becomes 'it'\''s'.
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& arg : argv) command += Quoted(arg) + " ";
  command += "2>&1";
  ToolResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool Installed(const std::string& tool) {
  // Quoted here for the inner sh; RunTool quotes the whole script again for the outer one.
  return RunTool({"sh", "-c", "command -v " + Quoted(tool)}).exitCode == 0;
}

}  // namespace waybook::test
