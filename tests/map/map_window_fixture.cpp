/*
 * Drives a real main window and its map page for the map tests, with input sent as Qt mouse and
 * key events and results read back from the page as JSON text or straight from the marks table.
 * OpenWindow has to come first, since it makes the window the other helpers use, and ShowMap next,
 * since it sets the map pointer that the page scripts and coordinate conversions go through. View
 * changes run through AwaitDrawnAfter, so a test reads the page only once the marks for the new
 * view are drawn.
 */
#include "map_window_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <stdexcept>

#include "page_probe.h"
#include "ui/grid/table_text.h"
#include "ui/map/map_view.h"

namespace waybook::test {

namespace fs = std::filesystem;

bool Eventually(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, 10000);
}

// Only the paths are worked out here. They rely on temp_ being declared before them, because
// members are initialised in declaration order.
MapWindowFixture::MapWindowFixture()
    : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb"),
      tilesDir_(fs::path(temp_.path().toStdString()) / "tiles") {}

// An error dialog that a test did not expect fails it here. The window goes before the tile
// settings are forgotten and before the members it was opened with, the dialogs and the temporary
// folder, are destroyed.
MapWindowFixture::~MapWindowFixture() {
  EXPECT_EQ(dialogs_.errors, QStringList());
  window_.reset();
  ForgetTileSettings();
}

void MapWindowFixture::OpenWindow(const std::vector<CatRow>& cats,
                                  const std::vector<MarkRow>& marks, double lat, double lon) {
  WriteProjectTables(projectDir_, cats, marks);
  WriteTiles(tilesDir_, lat, lon, 12, 14);
  window_ = OpenMapWindow(dialogs_, projectDir_, tilesDir_, "test tiles");
}

// The item is looked up by object name, not by its text. ASSERT_NE leaves only this function, so a
// calling test runs on after a missing item.
void MapWindowFixture::ClickMenuBar(const char* name) {
  QMenuBar& bar = *window_->menuBar();
  QAction* item = window_->findChild<QAction*>(QString::fromUtf8(name));
  ASSERT_NE(item, nullptr) << name;
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(item).center());
}

void MapWindowFixture::ClickTool(QAction& action) {
  QWidget* button = nullptr;
  // widgetForAction gives null for a tool bar that does not hold the action, so the search goes on
  // until one does.
  for (QToolBar* tools :
       window_->Map().View()->Widget().parentWidget()->findChildren<QToolBar*>()) {
    if (button == nullptr) button = tools->widgetForAction(&action);
  }
  ASSERT_NE(button, nullptr) << action.text().toStdString();
  // Shown whole on the panel, not folded away behind the tool bar's edge.
  ASSERT_TRUE(button->isVisible()) << action.text().toStdString();
  ASSERT_EQ(button->visibleRegion().boundingRect(), button->rect()) << action.text().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

MapView& MapWindowFixture::ShowMap(int zoom, double lat, double lon) {
  // The spy must exist before the click, or a signal sent early would be lost.
  QSignalSpy created(&window_->Map(), &MapPanel::mapCreated);
  ClickMenuBar("Show1");
  EXPECT_TRUE(created.wait(30000)) << "the map page did not report";
  map_ = ShownMap(*window_);
  // ASSERT macros need a void function, and this one returns a reference, so a missing map ends
  // the test by an exception.
  if (map_ == nullptr) throw std::runtime_error("no map view");
  SetView(zoom, lat, lon);
  return *map_;
}

// The spy is set up before the act runs, so a quick answer is counted. Each further answer
// restarts the 300 ms wait, and the function returns after the first such span without one.
void MapWindowFixture::AwaitDrawnAfter(const std::function<void()>& act) {
  QSignalSpy drawn(&window_->MapMarks(), &MarksOnMap::viewDrawn);
  act();
  // The answer may have come while the act waited.
  ASSERT_TRUE(drawn.count() > 0 || drawn.wait(10000)) << "no view drawn";
  // Answers queued behind it are drawn too.
  while (drawn.wait(300)) {
  }
}

void MapWindowFixture::AwaitDrawn(const QString& script) {
  AwaitDrawnAfter([&] { PageValue(*map_, script); });
}

void MapWindowFixture::SetView(int zoom, double lat, double lon) {
  // Seventeen significant digits carry a double through text unchanged. setView returns the map
  // object itself, so the script ends in true to hand back a plain value.
  AwaitDrawn(QStringLiteral("map.setView([%1,%2],%3,{animate:false});true")
                 .arg(lat, 0, 'g', 17)
                 .arg(lon, 0, 'g', 17)
                 .arg(zoom));
}

// A script whose value is not a JSON object gives an empty object here, not an error.
QJsonObject MapWindowFixture::PageObject(const QString& script) {
  return QJsonDocument::fromJson(
             PageValue(*map_, QStringLiteral("JSON.stringify(%1)").arg(script)).toString().toUtf8())
      .object();
}

QJsonObject MapWindowFixture::Drawn() { return PageObject(QStringLiteral("MarksDrawn()")); }

QPoint MapWindowFixture::InWindow(const QJsonArray& pagePoint) const {
  // Page points can be fractional: [100.6, 40.4] becomes (101, 40) before the browser's offset in
  // the window is added.
  const QPoint at(int(std::lround(pagePoint[0].toDouble())),
                  int(std::lround(pagePoint[1].toDouble())));
  return map_->Widget().mapTo(window_.get(), at);
}

QPoint MapWindowFixture::Screen(const QString& script) {
  const QJsonArray point =
      QJsonDocument::fromJson(
          PageValue(*map_, QStringLiteral("JSON.stringify(%1)").arg(script)).toString().toUtf8())
          .array();
  EXPECT_EQ(point.size(), 2) << script.toStdString();
  // A wrong answer is recorded as a failure and the test goes on with (0, 0).
  return point.size() == 2 ? InWindow(point) : QPoint();
}

// The reverse of InWindow, with the page doing the projection. An answer that is not an array
// reads as 0, 0.
std::pair<double, double> MapWindowFixture::LatLngAt(const QPoint& inWindow) {
  const QPoint on = map_->Widget().mapFrom(window_.get(), inWindow);
  const QJsonArray p =
      QJsonDocument::fromJson(PageValue(*map_, QStringLiteral("JSON.stringify((function(){var l="
                                                              "map.containerPointToLatLng([%1,%2]);"
                                                              "return [l.lat,l.lng];})())")
                                                   .arg(on.x())
                                                   .arg(on.y()))
                                  .toString()
                                  .toUtf8())
          .array();
  return {p[0].toDouble(), p[1].toDouble()};
}

std::vector<double> MapWindowFixture::ViewBounds() {
  const QJsonArray b =
      QJsonDocument::fromJson(
          PageValue(*map_, QStringLiteral("JSON.stringify((function(){var b=map.getBounds();"
                                          "return [b.getSouth(),b.getWest(),b.getNorth(),"
                                          "b.getEast()];})())"))
              .toString()
              .toUtf8())
          .array();
  // Stays empty when the page gives no array, so check the size before indexing.
  std::vector<double> bounds;
  for (const QJsonValue& v : b) bounds.push_back(v.toDouble());
  return bounds;
}

void MapWindowFixture::Drag(const QPoint& from, const QPoint& to, bool escape,
                            Qt::KeyboardModifiers modifiers) {
  QWindow* window = window_->windowHandle();
  QTest::mouseMove(window, from);
  QTest::mousePress(window, Qt::LeftButton, modifiers, from);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    QTest::qWait(20);
    // Each step is counted from the start, so rounding does not add up and the last one lands
    // exactly on the target: from x 100 to 140 the moves go to 105, 110 and so on up to 140.
    QTest::mouseMove(window, from + (to - from) * i / kSteps);
  }
  QTest::qWait(50);
  // The release still follows Escape, so the button is not left pressed for the next action.
  if (escape) QTest::keyClick(window, Qt::Key_Escape, modifiers);
  QTest::mouseRelease(window, Qt::LeftButton, modifiers, to);
  QTest::qWait(50);
}

void MapWindowFixture::Click(const QPoint& at, Qt::MouseButton button) {
  QTest::mouseClick(window_->windowHandle(), button, {}, at);
}

// Goes from the mark's id through the index to its record, independent of the table's current one,
// which CurrentMarkName reads.
std::string MapWindowFixture::StoredPoints(int id) {
  DataTable& marks = window_->Project().CDMarks();
  const Record& record = marks.RecordAt(window_->MapMarks().Index()->BookmarkOf(id));
  return std::string(record.Raw(marks.Field("lonlatarr")));
}

double MapWindowFixture::Bound(int id, const char* field) {
  DataTable& marks = window_->Project().CDMarks();
  return marks.RecordAt(window_->MapMarks().Index()->BookmarkOf(id)).Float(marks.Field(field));
}

QString MapWindowFixture::CurrentMarkName() {
  DataTable& marks = window_->Project().CDMarks();
  return FromTableText(marks.AsString(marks.Field("name")));
}

// The menu must be open before the item's place in it is clicked, and the item enabled, or the
// click would do nothing. Waiting for the menu to close keeps it from taking the next click.
void MapWindowFixture::Undo() {
  ClickMenuBar("Edit1");
  QMenu& edit = window_->Edit().Menu();
  ASSERT_TRUE(Eventually([&] { return edit.isVisible(); }));
  QAction& undo = window_->Edit().UndoAction();
  ASSERT_TRUE(Eventually([&] { return undo.isEnabled(); }));
  QTest::mouseClick(&edit, Qt::LeftButton, {}, edit.actionGeometry(&undo).center());
  ASSERT_TRUE(Eventually([&] { return !edit.isVisible(); }));
}

void MapWindowFixture::SaveShot(const char* name) {
  // The offscreen platform has no display to photograph, so the window paints itself into the
  // picture. SaveShot("drag") there writes drag_offscreen.png.
  const bool offscreen = QGuiApplication::platformName() == QLatin1StringView("offscreen");
  const QImage shot = offscreen ? window_->grab().toImage()
                                : window_->screen()->grabWindow(window_->winId()).toImage();
  shot.save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/%1_%2.png")
                .arg(QString::fromUtf8(name), QGuiApplication::platformName()));
}

}  // namespace waybook::test
