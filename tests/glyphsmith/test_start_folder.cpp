// The folder to work in, from the command line: "-dir DIR" anywhere, or a
// folder as the first argument; the other parameters stay for the switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glyph_error.h"
#include "start_folder.h"
#include "test_support.h"

namespace {

using Args = std::vector<std::string>;

// Parameters as the test writes them: "@" stands for the fixture's folder.
Args Expand(const Args& args, const std::string& root) {
  // The root ends with "/", so nothing is put between: with the root "/tmp/t/", "@app/" becomes
  // "/tmp/t/app/". An "@" further inside an argument is left alone.
  Args out;
  for (const std::string& arg : args) {
    out.push_back(arg.starts_with('@') ? root + arg.substr(1) : arg);
  }
  return out;
}

// What is not used as the folder must come back in switches, in its old order. That includes a
// first folder beaten by "-dir": "@other -dir @app" gives app/ and leaves "@other" among the
// switches.
TEST(StartFolder, DirSwitchOrAFolderFirstTakesThePlaceOfTheExecutablesFolder) {
  glyphsmith::test::TTempDir temp;
  const std::string root = temp.Path();  // ends with "/"
  glyphsmith::test::MakeDirs(root + "app");
  glyphsmith::test::MakeDirs(root + "other");
  // An existing path that is no folder: as the first argument it is passed over, while "-dir"
  // refuses such a path in the next test.
  glyphsmith::test::WriteFile(root + "file", "x");
  const struct {
    const char* what;
    Args args;
    const char* exeDir;  // below the fixture's folder; nullptr: the executable's
    Args switches;
  } cases[] = {
      {"nothing", {}, nullptr, {}},
      {"switches only", {"-20x20", "-garmincolor"}, nullptr, {"-20x20", "-garmincolor"}},
      {"-dir first", {"-dir", "@app", "-reindex"}, "app/", {"-reindex"}},
      {"-dir last",
       {"-garmincolor", "-16x16", "-dir", "@app/"},
       "app/",
       {"-garmincolor", "-16x16"}},
      {"-dir with dots", {"-dir", "@other/../app/.", "-20x20"}, "app/", {"-20x20"}},
      {"a later -dir wins", {"-dir", "@other", "-dir", "@app"}, "app/", {}},
      {"a folder first", {"@app", "-20x20"}, "app/", {"-20x20"}},
      {"a folder first and -dir: -dir wins", {"@other", "-dir", "@app"}, "app/", {"@other"}},
      {"a folder later is passed over", {"-20x20", "@app"}, nullptr, {"-20x20", "@app"}},
      {"a word first is passed over", {"extra", "-16x16"}, nullptr, {"extra", "-16x16"}},
      {"a missing folder first is passed over",
       {"@missing", "-16x16"},
       nullptr,
       {"@missing", "-16x16"}},
      {"a file first is passed over", {"@file"}, nullptr, {"@file"}},
      {"a switch in another form first is passed over", {"/reindex"}, nullptr, {"/reindex"}},
      {"letter case counts", {"-DIR", "@app"}, nullptr, {"-DIR", "@app"}},
  };
  for (const auto& c : cases) {
    const glyphsmith::TStartFolder start = glyphsmith::ReadStartFolder(Expand(c.args, root));
    // An empty exeDir means that no folder was named. Otherwise the path comes back normalised and
    // ending in "/": both "@app" and "@other/../app/." give "app/" below the root.
    EXPECT_EQ(start.exeDir, c.exeDir == nullptr ? "" : root + c.exeDir) << c.what;
    EXPECT_EQ(start.switches, Expand(c.switches, root)) << c.what;
  }
}

// "-dir" states plainly that a folder follows, so a bad one is an error, whereas a first argument
// that is no folder just stays with the switches.
TEST(StartFolder, AFolderThatIsNotThereIsAnErrorNamingIt) {
  glyphsmith::test::TTempDir temp;
  const std::string root = temp.Path();
  glyphsmith::test::WriteFile(root + "file", "x");
  const struct {
    const char* what;
    Args args;
    std::string message;
  } cases[] = {
      {"-dir missing folder",
       {"-dir", root + "missing", "-reindex"},
       "the folder '" + root + "missing' does not exist or is not a folder"},
      {"-dir a file",
       {"-20x20", "-dir", root + "file"},
       "the folder '" + root + "file' does not exist or is not a folder"},
      {"-dir empty", {"-dir", ""}, "the folder '' does not exist or is not a folder"},
      {"-dir without a folder", {"-reindex", "-dir"}, "-dir needs a folder"},
  };
  for (const auto& c : cases) {
    try {
      glyphsmith::ReadStartFolder(c.args);
      // Reached only when nothing was thrown. An exception of another type leaves the loop and
      // fails the test.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const glyphsmith::TGlyphError& error) {
      // The whole text is compared: the folder appears as it was typed, without an added "/".
      EXPECT_EQ(std::string(error.what()), c.message) << c.what;
    }
  }
}

}  // namespace
