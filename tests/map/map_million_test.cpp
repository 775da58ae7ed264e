// A generated project of a million marks on the map: views from the whole
// collection down to single streets answer and draw without an error, in
// the page or in the window.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <random>

#include "UnMain.h"
#include "page_probe.h"
#include "project_generator.h"
#include "ui/map/map_view.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

// Generates a project of a million marks, opens it in the real window and steps the map through
// zooms 3 to 17, each at a random place. Every step waits for the marks to be drawn, then reads
// the page's own counts to check that few are drawn singly. Script errors are counted in the page
// and error boxes in FakeDialogs; both must stay at none.
TEST(MapMillionMarks, PansAndZoomsWithoutError) {
  QTemporaryDir temp;
  const fs::path project = fs::path(temp.path().toStdString()) / "marksdb";
  generator::GeneratorOptions options;
  options.marks = 1000000;
  generator::WriteProjectTables(project, generator::GenerateProject(options));
  fs::create_directories(project.parent_path() / "tiles");
  // The template names a local folder left empty, so the run needs no tile server.
  qputenv("WAYBOOK_TILE_URL",
          ("file://" + (project.parent_path() / "tiles").string() + "/{z}/{x}/{y}.png").c_str());

  FakeDialogs dialogs;
  TfrmMain window(dialogs, project.string());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.OpenProjectAtStart(project.string());
  QSignalSpy created(&window.Map(), &MapPanel::mapCreated);
  QMenuBar& bar = *window.menuBar();
  QTest::mouseClick(&bar, Qt::LeftButton, {},
                    bar.actionGeometry(window.findChild<QAction*>("Show1")).center());
  ASSERT_TRUE(created.wait(60000));
  MapView& map = *ShownMap(window);
  PageValue(map,
            "window.pageErrors = 0;"
            "window.addEventListener('error', function() { ++window.pageErrors; }); true");

  // The fixed seed repeats the same random sequence on each run.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> lat(43.0, 66.0), lon(28.0, 60.0);
  int shownMarks = 0;
  for (int zoom = 3; zoom <= 17; ++zoom) {
    // Made before the view is set: a signal that arrives while PageValue runs is then already
    // counted, and wait would miss it.
    QSignalSpy drawn(&window.MapMarks(), &MarksOnMap::viewDrawn);
    PageValue(map, QStringLiteral("map.setView([%1,%2],%3,{animate:false}); true")
                       .arg(lat(random))
                       .arg(lon(random))
                       .arg(zoom));
    ASSERT_TRUE(drawn.count() > 0 || drawn.wait(20000)) << "zoom " << zoom;
    const QJsonObject counts =
        QJsonDocument::fromJson(PageValue(map, "JSON.stringify(MarksDrawn())").toString().toUtf8())
            .object();
    EXPECT_LE(counts["markers"].toInt() + counts["shapes"].toInt(), 5000) << "zoom " << zoom;
    if (zoom == 3) {
      EXPECT_GT(counts["clustered"].toInt(), 900000) << "the whole collection in clusters";
    }
    // Summed over all zooms, since a single street view at a random place may hold no mark.
    shownMarks += counts["markers"].toInt() + counts["shapes"].toInt();
  }
  EXPECT_GT(shownMarks, 0) << "single marks at the street zooms";
  EXPECT_EQ(PageValue(map, "window.pageErrors").toInt(), 0);
  EXPECT_EQ(dialogs.errors, QStringList());
  qunsetenv("WAYBOOK_TILE_URL");
}

}  // namespace
}  // namespace waybook::test
