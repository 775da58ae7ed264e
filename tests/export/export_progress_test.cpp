// The progress of an export pass and its cancel: told with the marks passed
// and the whole, and a cancelled export leaves no file behind, an existing
// target as it was and the cursors where they stood.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "export/marks_exporter.h"
#include "export_fixture.h"

namespace waybook {
namespace {

constexpr int kShown = 1000;  // marks of the visible category "Many"
constexpr int kHidden = 300;  // marks of the hidden category "Hidden"

class ExportProgressTest : public testing::Test {
 protected:
  // Marks 1 to 1000 go into category 1 and the other 300 into category 2. Counting names from
  // 100000 keeps them equally long, so their text order is also their number order.
  ExportProgressTest() {
    std::vector<test::FixtureMark> marks;
    for (int i = 0; i < kShown + kHidden; ++i) {
      const int category = i < kShown ? 1 : 2;
      marks.push_back({.id = i + 1,
                       .categoryid = category,
                       .scale1 = 1,
                       .name = "mark " + std::to_string(100000 + i),
                       .points = test::Points({{30.0 + i * 1e-4, 60.0}})});
    }
    test::WriteProject(app(), {{1, "Many", true}, {2, "Hidden", false}}, marks);
    project_ = std::make_unique<test::OpenProject>(app(), "/opt/waybook");
  }

  // The project has a folder of its own, so that the root holds nothing but "app" and the exported
  // files when its names are listed.
  std::filesystem::path app() const { return root_.Path() / "app"; }
  MarksExporter& exporter() { return project_->exporter; }

  using Export = void (MarksExporter::*)(TExportScope, std::string);
  // Member pointers let one test body run all the formats; the file names double as trace labels.
  static inline const std::vector<std::pair<const char*, Export>> kFormats = {
      {"out.kml", &MarksExporter::ExportKml},
      {"out.kmz", &MarksExporter::ExportKmz},
      {"out.wpt", &MarksExporter::ExportWpt},
      {"out.mp", &MarksExporter::ExportMp},
      {"out.gpx", &MarksExporter::ExportGpx}};

  // Declared before the project, so the folder is removed only after the tables are gone.
  test::TempDir root_;
  std::unique_ptr<test::OpenProject> project_;
};

TEST_F(ExportProgressTest, ThePassTellsHowFarItHasGotOverTheMarksItLooksAt) {
  for (const auto scope : {TExportScope::esVisible, TExportScope::esCategory}) {
    std::vector<std::pair<std::size_t, std::size_t>> told;
    // Returning true lets the pass go on.
    exporter().Context().progress = [&](std::size_t done, std::size_t total) {
      told.emplace_back(done, total);
      return true;
    };
    project_->cats.First();  // "Hidden" comes first by name
    project_->cats.Next();
    exporter().ExportWpt(scope, (root_.Path() / "a.wpt").string());
    // The visible scope also looks at the hidden marks, so its whole is 1300, against 1000 for the
    // single category. Both write 1000 marks, as the count below shows.
    const std::size_t whole = scope == TExportScope::esVisible ? kShown + kHidden : kShown;
    ASSERT_FALSE(told.empty());
    // Not at every mark: the callback costs the pass nothing much.
    EXPECT_LE(told.size(), whole / 100);
    for (std::size_t i = 0; i < told.size(); ++i) {
      EXPECT_EQ(told[i].second, whole);
      EXPECT_LE(told[i].first, whole);
      if (i > 0) {
        EXPECT_GT(told[i].first, told[i - 1].first);
      }
    }
    // The last report may fall short of the end by up to 256 marks: 1044 is enough for 1300, and
    // 744 for 1000.
    EXPECT_GE(told.back().first, whole - 256);
    EXPECT_EQ(exporter().ExportCount(), kShown);
    EXPECT_FALSE(exporter().Cancelled());
  }
  // The same bytes as without the callback.
  const std::string with = test::ReadFile(root_.Path() / "a.wpt");
  exporter().Context().progress = {};
  exporter().ExportWpt(TExportScope::esCategory, (root_.Path() / "b.wpt").string());
  EXPECT_EQ(test::ReadFile(root_.Path() / "b.wpt"), with);
}

TEST_F(ExportProgressTest, ACancelledExportLeavesNothingBehindInEveryFormat) {
  for (const auto& [name, operation] : kFormats) {
    SCOPED_TRACE(name);
    const std::filesystem::path target = root_.Path() / name;
    test::WriteFile(target, "the file as it was");
    DataTable& cats = project_->cats;
    DataTable& marks = project_->marks;
    cats.First();
    cats.Next();  // "Many"
    // A row other than the first, so that a cursor merely sent back to the start would be noticed.
    marks.SetRecNo(7);
    int asked = 0;
    // The first call answers true and the second false, so the cancel comes when the pass is
    // already under way. A count of exactly 2 afterwards shows that the callback is not asked
    // again once it has refused.
    exporter().Context().progress = [&](std::size_t, std::size_t) { return ++asked < 2; };
    (exporter().*operation)(TExportScope::esVisible, target.string());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(exporter().Cancelled());
    EXPECT_FALSE(exporter().ExportDone());
    EXPECT_EQ(exporter().ShowExportCount(), std::nullopt);
    EXPECT_EQ(test::ReadFile(target), "the file as it was");
    // A leftover temporary file would appear in this list as a third name.
    EXPECT_EQ(test::FolderNames(root_.Path()), (std::vector<std::string>{"app", name}));
    EXPECT_EQ(cats.AsString(cats.Field("name")), "Many");
    EXPECT_EQ(marks.RecNo(), 7);
    EXPECT_FALSE(marks.ControlsDisabled());
    // Removed so that the full export below has to create the file itself.
    std::filesystem::remove(target);

    // The next export runs whole again.
    exporter().Context().progress = [](std::size_t, std::size_t) { return true; };
    (exporter().*operation)(TExportScope::esVisible, target.string());
    // The cancelled state belongs to one run and must be cleared by the next on the same exporter.
    EXPECT_FALSE(exporter().Cancelled());
    EXPECT_TRUE(exporter().ExportDone());
    EXPECT_NE(test::ReadFile(target), "the file as it was");
    // The next format expects only its own target beside "app".
    std::filesystem::remove(target);
  }
}

}  // namespace
}  // namespace waybook
