// The round trips over a generated project: Russian texts, every shape,
// marks without points and lists ending in a NaN record.

#include <gtest/gtest.h>

#include "import_fixture.h"
#include "mark_icons.h"
#include "project_generator.h"
#include "round_trip.h"

namespace waybook {
namespace {

TEST(RoundTrip, AGeneratedProject) {
  test::TempDir root;
  generator::GeneratorOptions options;
  options.marks = 600;
  options.seed = 7;
  generator::WriteProjectTables(root.Path() / "gen", generator::GenerateProject(options));
  unsigned colour = 0xFF000000;
  for (const std::string& icon : generator::IconFileNames()) {
    test::WriteFile(root.Path() / "gen" / "MarksIcons" / icon, test::PngBytes(1, 1, ++colour));
  }
  test::OpenProject source(root.Path() / "gen", root.Path() / "gen");
  test::ExpectRoundTrips(source.exporter, root.Path(), root.Path() / "gen" / "MarksIcons");
}

}  // namespace
}  // namespace waybook
