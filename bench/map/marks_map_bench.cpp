// waybook-bench-map-marks: the whole collection on the map of the editor
// window (offscreen), over a generated project; tiles from an empty local
// folder, so nothing goes to the network.
//
//   waybook-bench-map-marks [--marks 1000000] [--runs 100] [--dir D] [--keep]
//
// Measured, each with a reference from the same run:
//   open         the project opened by the window (reference for the index)
//   show         "Show Google" to the map made (page loaded, the index
//                built), then to its first view of the collection drawn;
//                target: first view <= 1 s after "Show Google"; then the
//                whole collection in view
//   views        --runs random views, zoom 3 to 17 over the marks: the view
//                set to the answer drawn (C++ query, transfer, drawing);
//                reference: the same views with the collection off;
//                target p95 <= 100 ms
//   drag         a point moved as the page reports a drop, to the table
//                changed and the view's new answer laid out in the page (and
//                to the next frame); reference: a script's round trip;
//                target <= 16 ms
//   fit all      "Fit all" from a street's view: the bounds from the index
//                (the window's own time), then to the fitted view's answer
//                drawn; reference: the same view set by a script
//   area         a rectangle over about half the marks, as the page reports
//                it, to the marks grid showing them all selected; then
//                Escape back; reference: the index's part alone
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "UnMain.h"
#include "bench_options.h"
#include "project_generator.h"
#include "ui/map/map_view.h"
#include "ui/start/window_application.h"
#include "ui_test_support.h"

namespace {

using waybook::bench::Percentile;
namespace fs = std::filesystem;
using waybook::TfrmMain;

void ClickMenu(TfrmMain& window, const char* name) {
  QMenuBar& bar = *window.menuBar();
  auto* item = window.findChild<QAction*>(QString::fromUtf8(name));
  if (item == nullptr) throw std::runtime_error(std::string("no menu item ") + name);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(item).center());
}

QVariant PageValue(waybook::MapView& map, const QString& script) {
  auto answer = std::make_shared<std::optional<QVariant>>();
  map.RunScript(script, [answer](const QVariant& value) { *answer = value; });
  const QDeadlineTimer deadline(60000);
  while (!answer->has_value()) {
    if (deadline.hasExpired()) throw std::runtime_error("the page did not answer");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return **answer;
}

double Ms(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// Runs `act` and waits until the page reports a view drawn; then lets any
// answer queued behind it arrive.
double TimeToDrawnAfter(TfrmMain& window, const std::function<void()>& act,
                        const std::string& what) {
  QSignalSpy drawn(&window.MapMarks(), &waybook::MarksOnMap::viewDrawn);
  QElapsedTimer clock;
  clock.start();
  act();
  if (!drawn.count() && !drawn.wait(60000)) throw std::runtime_error("no view drawn after " + what);
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  while (drawn.wait(50)) {
  }
  return ms;
}

double TimeToDrawn(TfrmMain& window, waybook::MapView& map, const QString& script) {
  return TimeToDrawnAfter(
      window, [&] { map.RunScript(script, {}); }, script.toStdString());
}

QString ViewScript(double lat, double lon, int zoom) {
  return QStringLiteral("map.setView([%1,%2],%3,{animate:false});")
      .arg(lat, 0, 'f', 6)
      .arg(lon, 0, 'f', 6)
      .arg(zoom);
}

int Run(const waybook::bench::BenchOptions& options) {
  waybook::bench::ScratchFolder scratch(options, "waybook-bench-map-marks");
  const fs::path project = scratch.Path() / "marksdb";
  waybook::bench::WriteBenchProject(project, options.marks);
  fs::create_directories(scratch.Path() / "tiles");
  qputenv("WAYBOOK_TILE_URL",
          ("file://" + (scratch.Path() / "tiles").string() + "/{z}/{x}/{y}.png").c_str());

  waybook::test::FakeDialogs dialogs;
  TfrmMain window(dialogs, project.string());
  window.resize(1400, 900);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) throw std::runtime_error("window not shown");
  QElapsedTimer clock;
  clock.start();
  window.OpenProjectAtStart(project.string());
  const double openMs = double(clock.nsecsElapsed()) / 1e6;

  QSignalSpy created(&window.Map(), &waybook::MapPanel::mapCreated);
  QSignalSpy drawn(&window.MapMarks(), &waybook::MarksOnMap::viewDrawn);
  clock.restart();
  ClickMenu(window, "Show1");
  if (!created.wait(60000)) throw std::runtime_error("the map was not made");
  const double createdMs = double(clock.nsecsElapsed()) / 1e6;
  if (!drawn.wait(60000)) throw std::runtime_error("no first view");
  const double firstMs = double(clock.nsecsElapsed()) / 1e6 - createdMs;
  waybook::MapView& map = *window.Map().View();
  const std::size_t indexed = window.MapMarks().Index()->Size();
  const double indexMb = double(window.MapMarks().Index()->MemoryBytes()) / 1e6;
  const double fileMb = double(fs::file_size(project / "marks.sml")) / 1e6;
  const double wholeMs =
      TimeToDrawn(window, map, ViewScript(54.5, 44.0, 4) + QStringLiteral("true"));

  // Random views over the marks (they lie within about 26-62 E, 42-67 N).
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> lat(43.0, 66.0);
  std::uniform_real_distribution<double> lon(28.0, 60.0);
  std::uniform_int_distribution<int> zoom(3, 17);
  struct View {
    double lat, lon;
    int zoom;
  };
  std::vector<View> views;
  for (long i = 0; i < options.runs; ++i) views.push_back({lat(random), lon(random), zoom(random)});
  std::vector<double> shown;
  for (const View& v : views)
    shown.push_back(TimeToDrawn(window, map, ViewScript(v.lat, v.lon, v.zoom)));
  const QJsonValue lastCounts =
      PageValue(map, QStringLiteral("JSON.stringify(MarksDrawn())")).toJsonValue();

  // The same views with the collection off: the map alone.
  PageValue(map, QStringLiteral("MarksStart(false);true"));
  std::vector<double> bare;
  for (const View& v : views) {
    bare.push_back(TimeToDrawn(
        window, map,
        ViewScript(v.lat, v.lon, v.zoom) +
            QStringLiteral("requestAnimationFrame(function(){send('viewDrawn',-1);});")));
  }
  PageValue(map, QStringLiteral("MarksStart(true);true"));

  // A dropped point: the table changes, the view is answered and drawn
  // again. Measured in the page, from the drop to the new answer laid out
  // (the paint follows at the next frame), and to the frame itself.
  std::vector<double> drags, framed, trips;
  for (const View& v : views) {
    if (drags.size() >= 20) break;
    TimeToDrawn(window, map, ViewScript(v.lat, v.lon, 15) + QStringLiteral("true"));
    const QVariantList points =
        PageValue(map, QStringLiteral("Object.keys(marks.byId).filter(function(k){"
                                      "return !!marks.byId[k].getLatLng;}).slice(0,2).map(Number)"))
            .toList();
    for (const QVariant& id : points) {
      framed.push_back(
          TimeToDrawn(window, map,
                      QStringLiteral("(function(){var m=marks.byId[%1],l=m.getLatLng();"
                                     "window.droppedAt=performance.now();"
                                     "send('pointMoved',%1,l.lat+0.0002,l.lng+0.0002,"
                                     "m.markVersion,marks.generation);})();true")
                          .arg(id.toLongLong())));
      drags.push_back(PageValue(map, QStringLiteral("marks.drawnAt-window.droppedAt")).toDouble());
      QElapsedTimer trip;
      trip.start();
      PageValue(map, QStringLiteral("1"));
      trips.push_back(double(trip.nsecsElapsed()) / 1e6);
    }
  }
  if (drags.empty()) throw std::runtime_error("no single point in the drag view");

  // "Fit all" from a street's view; the fitted view read back, then set
  // again by a script from the same street's view for the reference.
  std::vector<double> fitBounds, fits, fitRefs;
  for (std::size_t i = 0; i < 5; ++i) {
    const QString street = ViewScript(views[i].lat, views[i].lon, 16) + QStringLiteral("true");
    TimeToDrawn(window, map, street);
    fits.push_back(TimeToDrawnAfter(
        window,
        [&] {
          QElapsedTimer own;
          own.start();
          window.MapMarks().FitAll();
          fitBounds.push_back(Ms(own));
        },
        "Fit all"));
    const QString fitted =
        PageValue(map,
                  QStringLiteral("(function(){var c=map.getCenter();return 'map.setView(['+"
                                 "c.lat+','+c.lng+'],'+map.getZoom()+',{animate:false});';})()"))
            .toString();
    TimeToDrawn(window, map, street);
    fitRefs.push_back(TimeToDrawn(window, map, fitted + QStringLiteral("true")));
  }

  // A rectangle over about half the marks, as the page reports it.
  const waybook::GeoBounds half{42.0, 26.0, 67.0, 44.0};
  std::vector<std::int64_t> categories;
  {
    const waybook::DataTable& cats = window.Project().CDCats();
    for (const std::uint32_t row : cats.IndexOrder())
      categories.push_back(cats.RecordAt(row + 1).Int(cats.Field("id")));
  }
  QElapsedTimer areaClock;
  areaClock.start();
  const std::size_t inHalf = window.MapMarks().Index()->MarksWithin(half, categories).size();
  const double areaIndexMs = Ms(areaClock);
  areaClock.restart();
  window.MapMarks().Bridge().areaSelected(half.south, half.west, half.north, half.east);
  const double areaMs = Ms(areaClock);
  QCoreApplication::processEvents();
  const double areaPaintedMs = Ms(areaClock);
  const int areaRows = window.GRMarks().Model().rowCount();
  const std::size_t areaSelected = window.GRMarks().SelectedBookmarks().size();
  areaClock.restart();
  window.Find().Cancel();
  QCoreApplication::processEvents();
  const double areaBackMs = Ms(areaClock);

  std::printf(
      "marks %ld (indexed %zu), marks.sml %.1f MB, index %.1f MB (%.2f x the file, target <= "
      "0.3)\n",
      options.marks, indexed, fileMb, indexMb, indexMb / fileMb);
  std::printf("open by the window                 %8.1f ms\n", openMs);
  std::printf("show to map made                   %8.1f ms   (the index built on the way)\n",
              createdMs);
  std::printf("show to first view drawn           %8.1f ms   (target <= 1000)\n",
              createdMs + firstMs);
  std::printf("whole collection in view (zoom 4)  %8.1f ms\n", wholeMs);
  std::printf("views, p50 / p95                   %8.1f / %.1f ms   (target p95 <= 100)\n",
              Percentile(shown, 0.5), Percentile(shown, 0.95));
  std::printf("  reference, collection off        %8.1f / %.1f ms   (ratio p95 %.2f)\n",
              Percentile(bare, 0.5), Percentile(bare, 0.95),
              Percentile(shown, 0.95) / Percentile(bare, 0.95));
  std::printf(
      "dropped point to view laid out, p50 / max %5.1f / %.1f ms   (target <= 16; %zu drops)\n",
      Percentile(drags, 0.5), Percentile(drags, 1.0), drags.size());
  std::printf("  ... to the next frame, p50 / max %8.1f / %.1f ms\n", Percentile(framed, 0.5),
              Percentile(framed, 1.0));
  std::printf("  reference, script round trip     %8.1f ms\n", Percentile(trips, 0.5));
  std::printf("fit all: bounds, p50 / max          %8.1f / %.1f ms\n", Percentile(fitBounds, 0.5),
              Percentile(fitBounds, 1.0));
  std::printf("  ... to the fitted view drawn, p50 / max %5.1f / %.1f ms\n", Percentile(fits, 0.5),
              Percentile(fits, 1.0));
  std::printf("  reference, the same view by a script %6.1f / %.1f ms\n", Percentile(fitRefs, 0.5),
              Percentile(fitRefs, 1.0));
  std::printf(
      "area of %zu marks to the grid's rows  %8.1f ms   (%d rows, %zu selected; painted %.1f ms)\n",
      inHalf, areaMs, areaRows, areaSelected, areaPaintedMs);
  std::printf("  reference, the index's part alone %8.1f ms\n", areaIndexMs);
  std::printf("  Escape back                       %8.1f ms\n", areaBackMs);
  std::printf("last view drawn: %s\n", lastCounts.toString().toUtf8().constData());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  waybook::bench::BenchOptions options;
  try {
    options = waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-map-marks");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  if (options.runs < 10) options.runs = 100;
  const std::unique_ptr<QApplication> app = waybook::MakeWindowApplication(argc, argv);
  waybook::UseMapPluginFolders(QCoreApplication::applicationDirPath());
  try {
    return Run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "waybook-bench-map-marks: %s\n", error.what());
    return 1;
  }
}
