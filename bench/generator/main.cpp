// waybook-generate: writes a marks database of a given size.
//
//   waybook-generate <dir> <marks> [--seed S] [--categories C] [--max-points P]
//                    [--no-icons] [--sibling-icons]
//
// <dir> receives Categorymarks.sml, marks.sml and MarksIcons/*.png; with
// --sibling-icons the icons are also written to <dir>/../MarksIcons, the
// folder that holds the icon index.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "database/datapacket/error.h"
#include "mark_icons.h"
#include "project_generator.h"

namespace {

constexpr const char* kUsage =
    "usage: waybook-generate <dir> <marks> [--seed S] [--categories C] [--max-points P]\n"
    "                        [--no-icons] [--sibling-icons]\n";

// Succeeds only when the whole text is a number that fits T. Empty text, "12x" and a value out of
// range all fail, and so do leading spaces or a plus sign, which from_chars does not accept.
template <typename T>
bool parseNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Returns 2 for a bad command line, so main can pass it straight on; failures while generating or
// writing return 1.
int usage(const std::string& problem) {
  std::fprintf(stderr, "waybook-generate: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace waybook::generator;
  GeneratorOptions options;
  std::filesystem::path dir;
  bool haveDir = false, haveCount = false, icons = true, siblingIcons = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seed" && hasValue) {
      if (!parseNumber(argv[++i], options.seed)) return usage("bad seed");
    } else if (arg == "--categories" && hasValue) {
      if (!parseNumber(argv[++i], options.categories) || options.categories < 1) {
        return usage("bad category count");
      }
    } else if (arg == "--max-points" && hasValue) {
      if (!parseNumber(argv[++i], options.maxLinePoints)) return usage("bad point count");
    } else if (arg == "--no-icons") {
      icons = false;
    } else if (arg == "--sibling-icons") {
      siblingIcons = true;
    } else if (arg.starts_with("--")) {
      // Tested before the positional arguments, so a mistyped option is not taken for the folder.
      // A trailing "--seed" without its value also ends here.
      return usage("unknown option " + std::string(arg));
    } else if (!haveDir) {
      dir = arg;
      haveDir = true;
    } else if (!haveCount) {
      // "-5" has a single dash and so reaches this branch, where the range check rejects it. Zero
      // marks are allowed.
      if (!parseNumber(arg, options.marks) || options.marks < 0) return usage("bad mark count");
      haveCount = true;
    } else {
      return usage("too many arguments");
    }
  }
  // The count is accepted only after the folder, so haveCount implies haveDir.
  if (!haveCount) return usage("a folder and a number of marks are needed");

  try {
    // The whole project is built in memory before anything is written, so a failure in generation
    // leaves no partial tables.
    const GeneratedProject project = GenerateProject(options);
    WriteProjectTables(dir, project);
    if (icons) WriteIcons(dir / "MarksIcons");
    // Made absolute first so that a bare relative name has a parent: "db" run from /work gives
    // /work/MarksIcons. This is independent of --no-icons.
    if (siblingIcons) WriteIcons(std::filesystem::absolute(dir).parent_path() / "MarksIcons");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-generate: %s\n", e.what());
    return 1;
  }
  return 0;
}
