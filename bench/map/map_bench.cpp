// waybook-bench-map: the map preview in the editor window on the offscreen
// platform, driven by clicks on the menu bar and double clicks on the marks
// grid; tiles from an empty local folder, so nothing goes to the network.
//
//   waybook-bench-map [--runs 5]
//
// Measured:
//   show        "Show Google" to the map made (the page reported, DoMap sent);
//               the first in the process also loads the plugin and starts
//               Qt WebEngine, later ones load the page again
//   path 10000  a double click on a path of 10,000 points to the page having
//               drawn it (its SVG path laid out, the view fitted): the first
//               after each show, in a fresh page whose script engine has not
//               compiled the drawing code yet, and later ones, each after a
//               double click on a point mark
// Targets: show <= 1.5 s; path 10000 <= 100 ms.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "UnMain.h"
#include "ui/start/window_application.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using waybook::TfrmMain;

constexpr int kPathPoints = 10000;
constexpr int kClicksPerShow = 4;

// A winding path of 10,000 points over about a degree.
std::string WindingPath() {
  std::vector<std::pair<double, double>> points;
  points.reserve(kPathPoints);
  for (int i = 0; i < kPathPoints; ++i) {
    const double t = i / double(kPathPoints);
    points.emplace_back(37.0 + t + 0.05 * std::sin(i * 0.01), 55.5 + 0.3 * std::sin(t * 12.0));
  }
  return waybook::test::PointList(points);
}

void ClickMenu(TfrmMain& window, const char* name) {
  QMenuBar& bar = *window.menuBar();
  auto* item = window.findChild<QAction*>(QString::fromUtf8(name));
  if (item == nullptr) throw std::runtime_error(std::string("no menu item ") + name);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(item).center());
}

void DoubleClickMark(TfrmMain& window, const QString& name) {
  waybook::DataGrid& grid = window.GRMarks();
  waybook::TableModel& model = grid.Model();
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex cell = model.index(row, model.ColumnOf("name"));
    if (model.data(cell).toString() != name) continue;
    const QPoint at = grid.viewport()->mapTo(&window, grid.visualRect(cell).center());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
    return;
  }
  throw std::runtime_error("no mark " + name.toStdString());
}

// Waits for a script's value: it runs after every script sent before it.
QVariant PageValue(QWebEngineView& browser, const QString& script) {
  auto answer = std::make_shared<std::optional<QVariant>>();
  browser.page()->runJavaScript(script, [answer](const QVariant& value) { *answer = value; });
  const QDeadlineTimer deadline(30000);
  while (!answer->has_value()) {
    if (deadline.hasExpired()) throw std::runtime_error("the page did not answer");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return **answer;
}

struct PathTime {
  double sent = 0;   // the double click handled by the window, scripts sent
  double drawn = 0;  // the page has drawn the path
};

PathTime DrawPath(TfrmMain& window, QWebEngineView& browser) {
  QElapsedTimer clock;
  clock.start();
  DoubleClickMark(window, QStringLiteral("Path"));
  PathTime time;
  time.sent = clock.nsecsElapsed() / 1e6;
  const int drawn =
      PageValue(browser, QStringLiteral("map.hasLayer(items.line) ? "
                                        "(document.querySelector('#map path').getBBox(), "
                                        "items.line.getLatLngs().length) : 0"))
          .toInt();
  time.drawn = clock.nsecsElapsed() / 1e6;
  if (drawn != kPathPoints) throw std::runtime_error("the path was not drawn");
  return time;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Run(int runs) {
  QTemporaryDir temp;
  const fs::path root(temp.path().toStdString());
  const fs::path project = root / "marksdb";
  waybook::test::WriteProjectTables(
      project, {{1, "Map"}},
      {{1, "Path", 1, 0, std::nullopt, std::nullopt, WindingPath()}, {2, "Point", 1, 0}});
  fs::create_directories(root / "tiles");
  qputenv("WAYBOOK_TILE_URL", ("file://" + (root / "tiles").string() + "/{z}/{x}/{y}.png").c_str());

  waybook::test::FakeDialogs dialogs;
  TfrmMain window(dialogs, project.string());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) throw std::runtime_error("window not shown");
  ClickMenu(window, "Load1");

  std::vector<double> shows;
  std::vector<double> firstPaths;
  std::vector<double> laterPaths;
  std::vector<double> sent;
  for (int run = 0; run < runs; ++run) {
    QSignalSpy created(&window.Map(), &waybook::MapPanel::mapCreated);
    QElapsedTimer show;
    show.start();
    ClickMenu(window, "Show1");
    if (!created.wait(30000)) throw std::runtime_error("the map was not made");
    shows.push_back(show.nsecsElapsed() / 1e6);

    auto* browser = window.findChild<QWebEngineView*>(QStringLiteral("WebBrowser1"));
    PageValue(*browser, QStringLiteral("1"));
    for (int click = 0; click < kClicksPerShow; ++click) {
      if (click > 0) {
        DoubleClickMark(window, QStringLiteral("Point"));
        PageValue(*browser, QStringLiteral("1"));
      }
      const PathTime time = DrawPath(window, *browser);
      (click == 0 ? firstPaths : laterPaths).push_back(time.drawn);
      sent.push_back(time.sent);
    }
    ClickMenu(window, "Show1");
  }

  std::printf("show, first in the process     %7.1f ms   (target <= 1500)\n", shows.front());
  if (runs > 1) {
    const std::vector<double> again(shows.begin() + 1, shows.end());
    std::printf("show, again                    %7.1f ms   median of %zu (target <= 1500)\n",
                Median(again), again.size());
  }
  std::printf("path %d, first after a show  %7.1f ms   median of %zu (target <= 100)\n",
              kPathPoints, Median(firstPaths), firstPaths.size());
  std::printf("path %d, later               %7.1f ms   median of %zu (target <= 100)\n",
              kPathPoints, Median(laterPaths), laterPaths.size());
  std::printf("  of which the window's part   %7.1f ms   (double click handled, scripts sent)\n",
              Median(sent));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: waybook-bench-map [--runs N]\n");
      return 2;
    }
  }
  const std::unique_ptr<QApplication> app = waybook::MakeWindowApplication(argc, argv);
  waybook::UseMapPluginFolders(QCoreApplication::applicationDirPath());
  try {
    return Run(runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "waybook-bench-map: %s\n", error.what());
    return 1;
  }
}
