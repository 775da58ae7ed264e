// Round trips through our own exports: export, import into an empty
// category of a fresh project, export again. Waypoint files give the same
// lines (the new category orders its marks by name alone) and are byte for
// byte the same from then on; KML and KMZ give the same marks and icons.

#include "round_trip.h"

#include <gtest/gtest.h>

#include "import_fixture.h"

namespace waybook {
namespace {

TEST(RoundTrip, TheExportFixture) {
  test::TempDir root;
  test::WriteProject(root.Path() / "app", test::StandardCategories(), test::StandardMarks());
  test::WriteFile(root.Path() / "app" / "MarksIcons" / "airport.png",
                  test::PngBytes(2, 2, 0xFF0000FF));
  test::WriteFile(root.Path() / "app" / "MarksIcons" / "park.png",
                  test::PngBytes(2, 2, 0xFF00FF00));
  test::WriteFile(root.Path() / "app" / "MarksIcons" / "icon.png",
                  test::PngBytes(2, 2, 0xFFFF0000));
  test::WriteFile(root.Path() / "app" / "MarksIcons" / "Музей.png",
                  test::PngBytes(3, 2, 0xFF000000));
  test::OpenProject source(root.Path() / "app", root.Path() / "app");
  test::ExpectRoundTrips(source.exporter, root.Path(), root.Path() / "app" / "MarksIcons");
}

TEST(RoundTrip, TheBundledSample) {
  test::TempDir root;
  const std::filesystem::path sample = WAYBOOK_SAMPLE_DIR;
  test::OpenProject source(sample / "marksdb", sample);
  test::ExpectRoundTrips(source.exporter, root.Path(), sample / "MarksIcons");
}

}  // namespace
}  // namespace waybook
