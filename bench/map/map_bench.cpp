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
//               drawn it (its SVG path laid out, the view fitted)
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
#include "ui/batch_start.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using waybook::TfrmMain;

constexpr int kPathPoints = 10000;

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

void DoubleClickRow(TfrmMain& window, int row) {
  waybook::DataGrid& grid = window.GRMarks();
  const QModelIndex cell = grid.Model().index(row, grid.Model().ColumnOf("name"));
  const QPoint at = grid.viewport()->mapTo(&window, grid.visualRect(cell).center());
  QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Run(int runs) {
  QTemporaryDir temp;
  const fs::path root(temp.path().toStdString());
  const fs::path project = root / "marksdb";
  waybook::test::WriteProjectTables(project, {{1, "Map"}},
                                    {{1, "Path", 1, 0, std::nullopt, std::nullopt, WindingPath()}});
  fs::create_directories(root / "tiles");
  qputenv("WAYBOOK_TILE_URL", ("file://" + (root / "tiles").string() + "/{z}/{x}/{y}.png").c_str());

  waybook::test::FakeDialogs dialogs;
  TfrmMain window(dialogs, project.string());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) throw std::runtime_error("window not shown");
  ClickMenu(window, "Load1");

  std::vector<double> shows;
  std::vector<double> paths;
  std::vector<double> sent;  // the window's part: the double click handled, scripts sent
  for (int run = 0; run < runs; ++run) {
    QSignalSpy created(&window.Map(), &waybook::MapPanel::mapCreated);
    QElapsedTimer show;
    show.start();
    ClickMenu(window, "Show1");
    if (!created.wait(30000)) throw std::runtime_error("the map was not made");
    shows.push_back(show.nsecsElapsed() / 1e6);

    auto* browser = window.findChild<QWebEngineView*>(QStringLiteral("WebBrowser1"));
    PageValue(*browser, QStringLiteral("1"));
    QElapsedTimer draw;
    draw.start();
    DoubleClickRow(window, 0);
    sent.push_back(draw.nsecsElapsed() / 1e6);
    const int drawn =
        PageValue(*browser, QStringLiteral("map.hasLayer(items.line) ? "
                                           "(document.querySelector('#map path').getBBox(), "
                                           "items.line.getLatLngs().length) : 0"))
            .toInt();
    paths.push_back(draw.nsecsElapsed() / 1e6);
    if (drawn != kPathPoints) throw std::runtime_error("the path was not drawn");
    ClickMenu(window, "Show1");
  }

  std::printf("show, first in the process  %8.1f ms   (target <= 1500)\n", shows.front());
  if (runs > 1) {
    const std::vector<double> again(shows.begin() + 1, shows.end());
    std::printf("show, again (median of %zu)  %8.1f ms   (target <= 1500)\n", again.size(),
                Median(again));
  }
  std::printf("path %d, first            %8.1f ms\n", kPathPoints, paths.front());
  std::printf("path %d (median of %zu)    %8.1f ms   (target <= 100)\n", kPathPoints, paths.size(),
              Median(paths));
  std::printf("  of which the window's part  %8.1f ms   (double click handled, scripts sent)\n",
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
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::addLibraryPath(QStringLiteral(WAYBOOK_MAP_PLUGIN_DIR));
  waybook::UseDotDecimalSeparator();
  try {
    return Run(runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "waybook-bench-map: %s\n", error.what());
    return 1;
  }
}
