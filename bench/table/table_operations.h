#pragma once
// The operations the table benchmark measures, each run in a process of its
// own so that the peak memory of the process is the figure of one operation.

#include <filesystem>
#include <string_view>

namespace waybook::bench {

// Runs one operation on the project in `dir` and prints its figures as
// "key=value" lines:
//   generate  write a generated project of `count` marks into `dir`
//   idle   nothing (the memory of a process that has loaded the program)
//   open   open marks.sml as the marks table (categories opened before, untimed)
//   write  open both tables (untimed), then merge and save marks.sml to a new
//          file as a project save does, and build its text once more alone
//   move   open both tables (untimed), then move through the categories with
//          Next and with GotoBookmark, `count` times each
// Returns the process exit code.
int RunTableOperation(std::string_view operation, const std::filesystem::path& dir, long count);

}  // namespace waybook::bench
