// The map preview in the real window: "Show Google" from the menu bar, a
// double click on a row of the marks grid, and the map page read back
// through JavaScript. Tiles come from a local folder (file://), so the
// tests never reach the network.
#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "UnMain.h"
#include "database/project/recovery_journal.h"
#include "page_probe.h"
#include "ui/map/map_view.h"
#include "ui/start/window_application.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

using LonLat = std::pair<double, double>;

struct ShapeCase {
  const char* label;
  const char* name;  // UTF-8; stored in Windows-1251
  std::vector<LonLat> points;
  TMarkShape shape;
};

// In this order they are double-clicked one after the other in one window.
const std::vector<ShapeCase>& ShapeCases() {
  static const std::vector<ShapeCase> cases = {
      {"point", "Родник", {{37.617635, 55.755814}}, TMarkShape::msPoint},
      {"line", "Тропа", {{37.60, 55.70}, {37.65, 55.72}, {37.70, 55.71}}, TMarkShape::msPolyline},
      {"two equal points", "Стоянка", {{37.55, 55.80}, {37.55, 55.80}}, TMarkShape::msPolygon},
      {"name with quotes, backslash, a script end and a line break",
       "\"Ключ\" \\ </script>\r\n'родник' & <b>",
       {{30.3158, 59.9391}},
       TMarkShape::msPoint},
      {"no points", "Пусто", {}, TMarkShape::msNone},
      {"area",
       "Поляна",
       {{37.50, 55.60}, {37.62, 55.61}, {37.60, 55.68}, {37.50, 55.60}},
       TMarkShape::msPolygon},
  };
  return cases;
}

QJsonArray LatLngs(const std::vector<LonLat>& points) {
  QJsonArray out;
  for (const auto& [lon, lat] : points) out.append(QJsonArray{lat, lon});
  return out;
}

// Qt's library paths without the folders the program looks for the map
// plugin in, while the object lives.
class LibraryPathsWithoutThePlugin {
 public:
  LibraryPathsWithoutThePlugin() : saved_(QCoreApplication::libraryPaths()) {
    QStringList paths = saved_;
    for (const QString& folder : MapPluginFolders(QCoreApplication::applicationDirPath())) {
      paths.removeAll(folder);
    }
    QCoreApplication::setLibraryPaths(paths);
  }
  ~LibraryPathsWithoutThePlugin() { QCoreApplication::setLibraryPaths(saved_); }
  LibraryPathsWithoutThePlugin(const LibraryPathsWithoutThePlugin&) = delete;
  LibraryPathsWithoutThePlugin& operator=(const LibraryPathsWithoutThePlugin&) = delete;

 private:
  QStringList saved_;
};

class MapWindowTest : public ::testing::Test {
 protected:
  MapWindowTest()
      : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb"),
        tilesDir_(fs::path(temp_.path().toStdString()) / "tiles") {
    std::vector<MarkRow> marks;
    int id = 1;
    for (const ShapeCase& c : ShapeCases()) {
      marks.push_back({id++, Cp(c.name), 1, 0, std::nullopt, std::nullopt, PointList(c.points)});
    }
    WriteProjectTables(projectDir_, {{1, Cp("Карта")}}, marks);
    fs::create_directories(tilesDir_);
    qputenv("WAYBOOK_TILE_URL", ("file://" + tilesDir_.string() + "/{z}/{x}/{y}.png").c_str());
    qputenv("WAYBOOK_TILE_ATTRIBUTION", "test tiles");
  }
  ~MapWindowTest() override {
    qunsetenv("WAYBOOK_TILE_URL");
    qunsetenv("WAYBOOK_TILE_ATTRIBUTION");
  }

  std::unique_ptr<TfrmMain> LoadedWindow() {
    auto window = std::make_unique<TfrmMain>(dialogs_, projectDir_.string());
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ClickMenu(*window, "Load1");
    EXPECT_EQ(window->GRMarks().Model().rowCount(), int(ShapeCases().size()));
    return window;
  }

  // Clicks an item of the menu bar.
  static void ClickMenu(TfrmMain& window, const char* name) {
    QMenuBar& bar = *window.menuBar();
    QAction* item = window.findChild<QAction*>(QString::fromUtf8(name));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(item).center());
  }

  // Shows the map and waits until it has been made.
  static MapView& ShowMap(TfrmMain& window) {
    QSignalSpy created(&window.Map(), &MapPanel::mapCreated);
    ClickMenu(window, "Show1");
    EXPECT_TRUE(created.wait(30000)) << "the map page did not report";
    MapView* map = ShownMap(window);
    if (map == nullptr) throw std::runtime_error("no map view");
    return *map;
  }

  static void DoubleClickMark(TfrmMain& window, const char* name) {
    DataGrid& grid = window.GRMarks();
    TableModel& model = grid.Model();
    const int column = model.ColumnOf("name");
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex cell = model.index(row, column);
      if (model.data(cell).toString() == QString::fromUtf8(name)) {
        // Through the window, as the platform delivers it: press, release,
        // press (a double click), release.
        QSignalSpy landed(&grid, &QAbstractItemView::doubleClicked);
        const QPoint at = grid.viewport()->mapTo(&window, grid.visualRect(cell).center());
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(landed.count(), 1) << "the double click missed the marks grid";
        return;
      }
    }
    FAIL() << "no mark " << name;
  }

  // Drags the handle between the grids and the map `dx` pixels with the mouse.
  static void DragMapSplitter(TfrmMain& window, int dx) {
    auto* splitter = window.findChild<QSplitter*>(QStringLiteral("Splitter2"));
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    const QPoint to = grip + QPoint(dx, 0);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), handle->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
  }
  static int PanelWidth(const TfrmMain& window) {
    return window.findChild<QFrame*>(QStringLiteral("pnlGoogle"))->width();
  }

  QTemporaryDir temp_;
  fs::path projectDir_;
  fs::path tilesDir_;
  FakeDialogs dialogs_;
};

void ExpectPoint(const QJsonArray& actual, double lat, double lon, const char* what) {
  ASSERT_EQ(actual.size(), 2) << what;
  EXPECT_NEAR(actual[0].toDouble(), lat, 1e-9) << what;
  EXPECT_NEAR(actual[1].toDouble(), lon, 1e-9) << what;
}

void ExpectFitted(const QJsonObject& map, const QJsonObject& item,
                  const std::vector<LonLat>& points) {
  EXPECT_EQ(map["zoom"], item["fitZoom"]);
  const QJsonArray bounds = map["bounds"].toArray();
  for (const auto& [lon, lat] : points) {
    EXPECT_GE(lat, bounds[0].toDouble());
    EXPECT_GE(lon, bounds[1].toDouble());
    EXPECT_LE(lat, bounds[2].toDouble());
    EXPECT_LE(lon, bounds[3].toDouble());
  }
}

TEST_F(MapWindowTest, ADoubleClickDrawsTheMarkByItsShape) {
  auto window = LoadedWindow();
  MapView& map = ShowMap(*window);
  // The tile server sees who asks.
  EXPECT_TRUE(PageValue(map, "navigator.userAgent").toString().startsWith("waybook/"));
  const QJsonObject designed = PageSnapshot(map);
  EXPECT_EQ(designed["zoom"].toInt(), 8);
  ExpectPoint(designed["center"].toArray(), 0, 0, "designed centre");
  EXPECT_EQ(designed["marker"]["icon"].toString(), "TMarker");
  ExpectPoint(QJsonArray{designed["marker"]["lat"], designed["marker"]["lon"]}, 0, 0, "marker");
  EXPECT_TRUE(designed["line"]["points"].toArray().isEmpty());
  EXPECT_TRUE(designed["polygon"]["points"].toArray().isEmpty());

  for (const ShapeCase& c : ShapeCases()) {
    SCOPED_TRACE(c.label);
    const QJsonObject before = PageSnapshot(map);
    DoubleClickMark(*window, c.name);
    const QJsonObject after = PageSnapshot(map);
    const QJsonObject marker = after["marker"].toObject();
    const QJsonObject line = after["line"].toObject();
    const QJsonObject polygon = after["polygon"].toObject();
    EXPECT_EQ(marker["visible"].toBool(), c.shape == TMarkShape::msPoint);
    EXPECT_EQ(line["visible"].toBool(), c.shape == TMarkShape::msPolyline);
    EXPECT_EQ(polygon["visible"].toBool(), c.shape == TMarkShape::msPolygon);
    switch (c.shape) {
      case TMarkShape::msPoint: {
        const auto [lon, lat] = c.points.front();
        ExpectPoint(QJsonArray{marker["lat"], marker["lon"]}, lat, lon, "marker");
        ExpectPoint(after["center"].toArray(), lat, lon, "centre");
        EXPECT_EQ(marker["icon"].toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(after["zoom"], before["zoom"]);
        break;
      }
      case TMarkShape::msPolyline:
        EXPECT_EQ(line["points"].toArray(), LatLngs(c.points));
        ExpectFitted(after, line, c.points);
        break;
      case TMarkShape::msPolygon: {
        // The map closes a ring itself: it keeps the points but the last.
        const std::vector<LonLat> ring(c.points.begin(), c.points.end() - 1);
        EXPECT_EQ(polygon["points"].toArray(), LatLngs(ring));
        ExpectFitted(after, polygon, c.points);
        break;
      }
      case TMarkShape::msNone:
        EXPECT_EQ(after["zoom"], before["zoom"]);
        EXPECT_EQ(after["center"], before["center"]);
        break;
    }
  }
}

// Hiding blanks the browser and keeps the items' settings; a double click
// meanwhile changes nothing; showing again makes the map at the designed
// view and draws the items as they were last set.
TEST_F(MapWindowTest, HidingAndShowingAgainRedrawsTheItemsAsLastSet) {
  auto window = LoadedWindow();
  MapView& map = ShowMap(*window);
  DoubleClickMark(*window, "Родник");
  DoubleClickMark(*window, "Поляна");
  const QJsonObject drawn = PageSnapshot(map);

  ClickMenu(*window, "Show1");
  EXPECT_EQ(window->findChild<QAction*>("Show1")->text(), "Show &Google");
  EXPECT_EQ(PanelWidth(*window), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return PageUrl(map.Widget()) == QUrl("about:blank"); }, 5000));
  DoubleClickMark(*window, "Тропа");
  EXPECT_EQ(PageUrl(map.Widget()), QUrl("about:blank"));

  ShowMap(*window);
  EXPECT_EQ(window->findChild<QAction*>("Show1")->text(), "Hide &Google");
  const QJsonObject shown = PageSnapshot(map);
  for (const char* item : {"marker", "line", "polygon"}) {
    EXPECT_EQ(shown[item], drawn[item]) << item;
  }
  EXPECT_EQ(shown["zoom"].toInt(), 8);
  ExpectPoint(shown["center"].toArray(), 0, 0, "centre");
}

// A double click while the page loads does not move the map; its settings
// are drawn once the map is made.
TEST_F(MapWindowTest, ADoubleClickWhileThePageLoadsTakesEffectWhenTheMapIsMade) {
  auto window = LoadedWindow();
  QSignalSpy created(&window->Map(), &MapPanel::mapCreated);
  ClickMenu(*window, "Show1");
  ASSERT_EQ(created.count(), 0);
  DoubleClickMark(*window, "Тропа");
  ASSERT_TRUE(created.wait(30000));
  const QJsonObject shown = PageSnapshot(*ShownMap(*window));
  EXPECT_TRUE(shown["line"]["visible"].toBool());
  EXPECT_FALSE(shown["marker"]["visible"].toBool());
  EXPECT_EQ(shown["line"]["points"].toArray(), LatLngs(ShapeCases()[1].points));
  EXPECT_EQ(shown["zoom"].toInt(), 8);
  ExpectPoint(shown["center"].toArray(), 0, 0, "centre");
}

// The panel comes back at 400 pixels whatever the splitter made of it.
TEST_F(MapWindowTest, ThePanelComesBackAt400PixelsAfterTheSplitterMoved) {
  auto window = LoadedWindow();
  ShowMap(*window);
  EXPECT_EQ(PanelWidth(*window), 400);
  DragMapSplitter(*window, -150);
  EXPECT_EQ(PanelWidth(*window), 550);

  ClickMenu(*window, "Show1");
  EXPECT_EQ(PanelWidth(*window), 2);
  ClickMenu(*window, "Show1");
  EXPECT_EQ(PanelWidth(*window), 400);
}

// A window gives the map the width the last window closed left it at (the
// 400 pixels only without one); that width is what the splitter made of it.
TEST_F(MapWindowTest, TheMapTakesTheWidthTheLastWindowLeftIt) {
  const QString layout = QString::fromStdString((JournalFolder() / "window.ini").string());
  {
    QSettings file(layout, QSettings::IniFormat);
    file.setValue("window/mapWidth", 520);
  }
  auto window = LoadedWindow();
  ShowMap(*window);
  EXPECT_EQ(PanelWidth(*window), 520);
  DragMapSplitter(*window, 100);
  EXPECT_EQ(window->Map().ShownWidth(), 420);
  QFile::remove(layout);
}

// The map opens in the panel, with no note in its place, and the page
// draws what is double-clicked. Also run from a copy of this executable in a
// folder without the plugin (MapPluginLookup), as a program copied into a
// project folder runs.
TEST_F(MapWindowTest, TheMapOpensInThePanelWithoutANote) {
  auto window = LoadedWindow();
  QSignalSpy created(&window->Map(), &MapPanel::mapCreated);
  ClickMenu(*window, "Show1");
  auto* note = window->findChild<QFrame*>(QStringLiteral("pnlGoogle"))->findChild<QLabel*>();
  ASSERT_TRUE(note == nullptr || !note->isVisible()) << note->text().toStdString();
  ASSERT_TRUE(created.wait(30000)) << "the map page did not report";
  DoubleClickMark(*window, "Родник");
  const QJsonObject shown = PageSnapshot(*ShownMap(*window));
  EXPECT_TRUE(shown["marker"]["visible"].toBool());
  EXPECT_EQ(shown["marker"]["icon"].toString(), QString::fromUtf8("Родник"));
}

// Without the plugin the panel opens, says why it is empty, and the window
// works on.
TEST_F(MapWindowTest, WithoutThePluginThePanelSaysSoAndTheWindowWorksOn) {
  auto window = LoadedWindow();
  {
    const LibraryPathsWithoutThePlugin noPlugin;
    ClickMenu(*window, "Show1");
  }
  EXPECT_EQ(window->findChild<QAction*>("Show1")->text(), "Hide &Google");
  EXPECT_EQ(PanelWidth(*window), 400);
  EXPECT_EQ(ShownMap(*window), nullptr);
  EXPECT_EQ(MapBrowser(*window), nullptr);
  auto* note = window->findChild<QFrame*>(QStringLiteral("pnlGoogle"))->findChild<QLabel*>();
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().contains("not available"));
  DoubleClickMark(*window, "Родник");
  EXPECT_TRUE(dialogs_.errors.isEmpty());
  ClickMenu(*window, "Show1");
  EXPECT_EQ(PanelWidth(*window), 2);
}

// A tile URL template with a key the map cannot fill is reported above the
// map, naming where it was set; the map itself works on without tiles.
TEST_F(MapWindowTest, AnUnknownKeyInTheTileUrlIsReportedAboveTheMap) {
  qputenv("WAYBOOK_TILE_URL", "https://tiles.example.org/{z}/{x}/{y}.png?key={apikey}");
  auto window = LoadedWindow();
  MapView& map = ShowMap(*window);
  auto* note = window->findChild<QLabel*>(QStringLiteral("MapTileNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->textFormat(), Qt::PlainText);
  EXPECT_TRUE(note->text().contains("{apikey}")) << note->text().toStdString();
  EXPECT_TRUE(note->text().contains("WAYBOOK_TILE_URL")) << note->text().toStdString();
  EXPECT_LE(note->geometry().bottom(), map.Widget().geometry().top());
  EXPECT_EQ(
      PageValue(map, QStringLiteral("document.querySelectorAll('.leaflet-tile').length")).toInt(),
      0);
  DoubleClickMark(*window, "Родник");
  EXPECT_TRUE(PageSnapshot(map)["marker"].toObject()["visible"].toBool());
  ClickMenu(*window, "Show1");
  EXPECT_FALSE(note->isVisible());
}

// The window with the map shown and a polygon drawn over tiles of a local
// folder, saved as map_window.png (map_window_xcb.png on an X display)
// beside the test for a person to look at.
TEST_F(MapWindowTest, ScreenshotShowsThePolygonFilledRedOverTheTiles) {
  WriteTiles(tilesDir_, 55.64, 37.56, 9, 13);
  auto window = LoadedWindow();
  MapView& map = ShowMap(*window);
  const QWidget& browser = map.Widget();
  DoubleClickMark(*window, "Поляна");
  const auto tilesShown = [&] {
    return PageValue(map, QStringLiteral(
                              "document.querySelectorAll('.leaflet-tile-loaded').length > 0 && "
                              "document.querySelectorAll('.leaflet-tile:not(.leaflet-tile-loaded)')"
                              ".length === 0"))
        .toBool();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return tilesShown(); }, 10000));
  QTest::qWait(500);  // tiles fade in
  // On a display, the picture is what the display shows in the window's
  // place; offscreen, what the window paints.
  const QString platform = QGuiApplication::platformName();
  const bool offscreen = platform == QStringLiteral("offscreen");
  const QImage shot = offscreen ? window->grab().toImage()
                                : window->screen()->grabWindow(window->winId()).toImage();
  const QString name = offscreen ? QStringLiteral("map_window.png")
                                 : QStringLiteral("map_window_%1.png").arg(platform);
  ASSERT_TRUE(shot.save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/") + name));

  const QVariantList centre =
      PageValue(map, QStringLiteral("var c = map.latLngToContainerPoint("
                                    "items.polygon.getBounds().getCenter()); [c.x, c.y]"))
          .toList();
  ASSERT_EQ(centre.size(), 2);
  const auto pixel = [&](QPoint inBrowser) {
    return shot.pixelColor(browser.mapTo(window.get(), inBrowser));
  };
  // Red at half opacity over the tiles' light blue.
  const QColor inside = pixel(QPoint(centre[0].toInt(), centre[1].toInt()));
  EXPECT_GT(inside.red(), 200);
  EXPECT_LT(inside.green(), 180);
  EXPECT_LT(inside.blue(), 200);
  EXPECT_GT(inside.red(), inside.blue() + 60);
  // Beside the polygon, left of it: a tile.
  const QColor tile(0xC8, 0xDC, 0xF0);
  const QPoint left(12, browser.height() / 2);
  EXPECT_TRUE(pixel(left) == tile || pixel(left + QPoint(9, 0)) == tile)
      << pixel(left).name().toStdString();
}

}  // namespace
}  // namespace waybook::test
