#pragma once
// Runs a program as a child process and measures it from outside: wall
// time, peak resident memory (its own, not this process's) and its output.

#include <string>
#include <vector>

namespace waybook::bench {

struct ProcessResult {
  int exitCode = -1;       // -1 when it did not exit normally
  double seconds = 0;      // wall time from start to exit
  long peakKilobytes = 0;  // ru_maxrss of the child
  std::string output;      // its standard output
};

// Starts `argv[0]` (searched in PATH) with the arguments, standard output
// captured and standard error passed through. Throws std::runtime_error when
// the program cannot be started.
ProcessResult RunProcess(const std::vector<std::string>& argv);

}  // namespace waybook::bench
