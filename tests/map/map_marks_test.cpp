// The collection on the map in the real window: every mark of the shown
// categories drawn and clustered, a click on the map making a mark current
// in the grids, a point dragged, vertices inserted, deleted and dragged, a
// new path placed by clicks, and each undone, all through mouse and key
// events on the widgets; what is drawn is read back from the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UnMain.h"
#include "database/project/mark_geometry.h"
#include "map_window_fixture.h"
#include "page_probe.h"
#include "ui/grid/table_text.h"
#include "ui/map/map_view.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

constexpr double kLat = 55.75;
constexpr double kLon = 37.60;

// Category 1 "Родники": 40 points on a spot, one apart, a path and an area;
// category 2, hidden: 5 points; category 3 "Броды": one point.
constexpr int kCrowd = 40;
constexpr int kAlone = 100;
constexpr int kPath = 101;
constexpr int kArea = 102;
constexpr int kFord = 200;
constexpr int kShownMarks = kCrowd + 4;

std::vector<MarkRow> Marks() {
  std::vector<MarkRow> marks;
  for (int i = 0; i < kCrowd; ++i) {
    marks.push_back({i + 1, Cp("Ключ ") + std::to_string(i), 1, 0, std::nullopt, std::nullopt,
                     PointRecord(kLon + 0.0001 * (i % 7), kLat + 0.0001 * (i / 7))});
  }
  marks.push_back({kAlone, Cp("Одинокий"), 1, 0, Cp("Старый дуб"), std::nullopt,
                   PointRecord(kLon - 0.03, kLat - 0.02)});
  marks.push_back(
      {kPath, Cp("Тропа"), 1, 0, std::nullopt, std::nullopt,
       PointList(
           {{kLon + 0.02, kLat - 0.01}, {kLon + 0.03, kLat - 0.005}, {kLon + 0.04, kLat - 0.01}})});
  marks.push_back({kArea, Cp("Поляна"), 1, 0, std::nullopt, std::nullopt,
                   PointList({{kLon - 0.02, kLat + 0.01},
                              {kLon - 0.01, kLat + 0.012},
                              {kLon - 0.015, kLat + 0.02},
                              {kLon - 0.02, kLat + 0.01}})});
  for (int i = 0; i < 5; ++i) {
    marks.push_back({150 + i, Cp("Тайник"), 2, 0, std::nullopt, std::nullopt,
                     PointRecord(kLon + 0.01 * i, kLat)});
  }
  marks.push_back(
      {kFord, Cp("Брод"), 3, 0, std::nullopt, std::nullopt, PointRecord(kLon + 0.05, kLat + 0.02)});
  return marks;
}

class MapMarksTest : public MapWindowFixture {
 protected:
  MapMarksTest() {
    OpenWindow({{1, Cp("Родники")}, {2, Cp("Скрытые"), false}, {3, Cp("Броды")}}, Marks(), kLat,
               kLon);
  }

  MapView& ShowMap(int zoom, double lat = kLat, double lon = kLon) {
    return MapWindowFixture::ShowMap(zoom, lat, lon);
  }
};

TEST_F(MapMarksTest, TheShownCategoriesAreDrawnClusteredAndAClickFollowsInTheGrids) {
  ShowMap(12, kLat, kLon + 0.01);
  QJsonObject drawn = Drawn();
  EXPECT_GE(drawn["clusters"].toInt(), 1) << "the crowd is one cluster at least";
  EXPECT_EQ(drawn["shapes"].toInt(), 2);
  EXPECT_EQ(drawn["markers"].toInt() + drawn["shapes"].toInt() + drawn["clustered"].toInt(),
            kShownMarks)
      << "every mark of the visible categories, none of the hidden one";
  SaveShot("map_marks_clustered");

  // A click on a cluster zooms into it.
  const int zoom = drawn["zoom"].toInt();
  {
    QSignalSpy shown(&window_->MapMarks(), &MarksOnMap::viewDrawn);
    Click(Screen(QStringLiteral("MarksFirstClusterPoint()")));
    ASSERT_TRUE(shown.count() > 0 || shown.wait(10000));
  }
  while (QSignalSpy(&window_->MapMarks(), &MarksOnMap::viewDrawn).wait(300)) {
  }
  EXPECT_GT(Drawn()["zoom"].toInt(), zoom);

  // "Current category": only the marks of "Броды", the first by name.
  SetView(12, kLat, kLon);
  auto* tools = window_->findChild<QToolBar*>(QStringLiteral("MapTools"));
  ASSERT_NE(tools, nullptr);
  {
    QSignalSpy shown(&window_->MapMarks(), &MarksOnMap::viewDrawn);
    QTest::mouseClick(tools->widgetForAction(&window_->Map().CurrentCategoryAction()),
                      Qt::LeftButton);
    ASSERT_TRUE(shown.count() > 0 || shown.wait(10000));
  }
  drawn = Drawn();
  EXPECT_EQ(drawn["markers"].toInt() + drawn["shapes"].toInt() + drawn["clustered"].toInt(), 1);
  QTest::mouseClick(tools->widgetForAction(&window_->Map().AllMarksAction()), Qt::LeftButton);
  SetView(13, kLat, kLon);

  // Hovering a mark shows its name.
  QTest::mouseMove(window_->windowHandle(),
                   Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kAlone)));
  ASSERT_TRUE(Eventually([&] {
    return PageValue(*map_, QStringLiteral("(function(){var t=document.querySelector("
                                           "'.leaflet-tooltip');return t?t.textContent:'';})()"))
               .toString() == QStringLiteral("Одинокий");
  }));

  // A click on a mark makes it and its category current; the memo shows its
  // description, the map rings it.
  Click(Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kAlone)));
  ASSERT_TRUE(Eventually([&] { return CurrentMarkName() == QStringLiteral("Одинокий"); }));
  DataTable& cats = window_->Project().CDCats();
  EXPECT_EQ(FromTableText(cats.AsString(cats.Field("name"))), QStringLiteral("Родники"));
  auto* memo = window_->findChild<DescriptionMemo*>();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Старый дуб"));
  ASSERT_TRUE(Eventually([&] { return Drawn()["current"].toInt() == kAlone; }));

  // A mark made current in the grid far outside the view brings the map to it,
  // the zoom unchanged.
  SetView(13, kLat + 1, kLon + 1);
  QTest::mouseClick(&window_->GRMarks(), Qt::LeftButton);  // focus
  const int row = [&] {
    TableModel& model = window_->GRMarks().Model();
    for (int r = 0; r < model.rowCount(); ++r) {
      if (model.data(model.index(r, model.ColumnOf("name"))).toString() == "Тропа") return r;
    }
    return -1;
  }();
  ASSERT_GE(row, 0);
  TableModel& model = window_->GRMarks().Model();
  const QRect cell = window_->GRMarks().visualRect(model.index(row, model.ColumnOf("name")));
  QTest::mouseClick(window_->GRMarks().viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_TRUE(Eventually([&] { return Drawn()["current"].toInt() == kPath; }));
  ASSERT_TRUE(Eventually([&] {
    return PageValue(*map_, QStringLiteral("map.getBounds().contains([%1,%2])")
                                .arg(kLat - 0.005)
                                .arg(kLon + 0.03))
        .toBool();
  }));
  EXPECT_EQ(Drawn()["zoom"].toInt(), 13);

  // "Тропа" is selected in the grid; a click on another mark of its category
  // on the map selects that one alone, so that "Delete" cannot take the
  // row selected before.
  ASSERT_EQ(window_->GRMarks().SelectedBookmarks().size(), 1u);
  SetView(13, kLat, kLon);
  Click(Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kAlone)));
  ASSERT_TRUE(Eventually([&] { return CurrentMarkName() == QStringLiteral("Одинокий"); }));
  EXPECT_EQ(window_->GRMarks().SelectedBookmarks(),
            std::vector<DataTable::Bookmark>{window_->Project().CDMarks().GetBookmark()});
}

TEST_F(MapMarksTest, ADraggedPointMovesTheMarkAndItsBoundsAndUndoPutsItBack) {
  ShowMap(14, kLat - 0.02, kLon - 0.03);
  const std::string before = StoredPoints(kAlone);
  // A drag that starts on a mark which is not current pans the map.
  const QPoint start = Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kAlone));
  Drag(start, start + QPoint(-40, 0));
  QTest::qWait(200);
  EXPECT_EQ(StoredPoints(kAlone), before);
  EXPECT_LE((Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kAlone)) - start - QPoint(-40, 0))
                .manhattanLength(),
            6)
      << "the map moved under the pointer (less the first step, the map's click tolerance)";

  // The current mark is dragged.
  Click(Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kAlone)));
  ASSERT_TRUE(Eventually([&] { return Drawn()["current"].toInt() == kAlone; }));
  const QPoint from = Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kAlone));
  const QPoint to = from + QPoint(60, 35);
  // The mark stands where its icon's anchor is.
  const QPoint anchor = Screen(QStringLiteral("MarksAnchorPoint(%1)").arg(kAlone));
  const auto [lat, lon] = LatLngAt(anchor + (to - from));
  Drag(from, to);
  ASSERT_TRUE(Eventually([&] { return StoredPoints(kAlone) != before; }));
  const TArrayExtended points = DecodeMarkPoints(StoredPoints(kAlone));
  ASSERT_EQ(points.size(), 1u);
  // Within two pixels of where it was dropped (about 20 m at zoom 14).
  EXPECT_NEAR(points[0].Lat, lat, 2e-4);
  EXPECT_NEAR(points[0].Lon, lon, 2e-4);
  EXPECT_EQ(Bound(kAlone, "lonL"), points[0].Lon);
  EXPECT_EQ(Bound(kAlone, "LonR"), points[0].Lon);
  EXPECT_EQ(Bound(kAlone, "latT"), points[0].Lat);
  EXPECT_EQ(Bound(kAlone, "LatB"), points[0].Lat);
  EXPECT_EQ(window_->Edit().UndoAction().text(),
            QStringLiteral("Undo move of \"Одинокий\" on the map"));
  const int movedVersion = int(window_->MapMarks().Index()->BookmarkOf(kAlone));
  // The map draws it where it now is.
  ASSERT_TRUE(Eventually([&] {
    return (Screen(QStringLiteral("MarksAnchorPoint(%1)").arg(kAlone)) - anchor - (to - from))
               .manhattanLength() <= 3;
  }));

  Undo();
  EXPECT_EQ(StoredPoints(kAlone), before);
  EXPECT_EQ(Bound(kAlone, "lonL"), kLon - 0.03);

  // A drop the page reports for the version it drew before the undo is
  // refused: the mark stays as the undo left it.
  PageValue(*map_, QStringLiteral("send('pointMoved',%1,%2,%3,%4,marks.generation);true")
                       .arg(kAlone)
                       .arg(lat, 0, 'g', 17)
                       .arg(lon, 0, 'g', 17)
                       .arg(movedVersion));
  QTest::qWait(300);
  EXPECT_EQ(StoredPoints(kAlone), before);
}

TEST_F(MapMarksTest, VerticesAreInsertedDeletedAndAnEscapedDragChangesNothing) {
  ShowMap(14, kLat - 0.008, kLon + 0.03);
  Click(Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kPath)));
  ASSERT_TRUE(Eventually([&] { return Drawn()["current"].toInt() == kPath; }));
  const std::string before = StoredPoints(kPath);

  // Dragging the handle between the first two vertices inserts one there.
  Drag(Screen(QStringLiteral("MarksVertexPoint(0.5)")),
       Screen(QStringLiteral("MarksVertexPoint(0.5)")) + QPoint(0, -40));
  ASSERT_TRUE(Eventually([&] { return DecodeMarkPoints(StoredPoints(kPath)).size() == 4u; }));
  const std::string inserted = StoredPoints(kPath);
  EXPECT_EQ(inserted.substr(0, 24), before.substr(0, 24)) << "the vertices kept their bytes";
  EXPECT_EQ(inserted.substr(48), before.substr(24));
  ASSERT_TRUE(Eventually(
      [&] { return PageValue(*map_, QStringLiteral("edit.mark.p.length")).toInt() == 4; }));
  AwaitDrawn(QStringLiteral("reportView();true"));
  SaveShot("map_path_edited");

  // A right click on it deletes it again: the path is as it was, byte for byte.
  Click(Screen(QStringLiteral("MarksVertexPoint(1)")), Qt::RightButton);
  ASSERT_TRUE(Eventually([&] { return StoredPoints(kPath) == before; }));

  // Escape during a drag puts the vertex back; the table does not change.
  ASSERT_TRUE(Eventually(
      [&] { return PageValue(*map_, QStringLiteral("edit.mark.p.length")).toInt() == 3; }));
  const int changes = window_->Project().CDMarks().ChangeCount();
  const QPoint vertex = Screen(QStringLiteral("MarksVertexPoint(0)"));
  Drag(vertex, vertex + QPoint(50, 50), true);
  QTest::qWait(200);
  EXPECT_EQ(StoredPoints(kPath), before);
  EXPECT_EQ(window_->Project().CDMarks().ChangeCount(), changes);
  EXPECT_LE((Screen(QStringLiteral("MarksVertexPoint(0)")) - vertex).manhattanLength(), 1);

  // Right clicks never take a path below two points.
  Click(Screen(QStringLiteral("MarksVertexPoint(2)")), Qt::RightButton);
  ASSERT_TRUE(Eventually([&] { return DecodeMarkPoints(StoredPoints(kPath)).size() == 2u; }));
  ASSERT_TRUE(Eventually(
      [&] { return PageValue(*map_, QStringLiteral("edit.mark.p.length")).toInt() == 2; }));
  Click(Screen(QStringLiteral("MarksVertexPoint(1)")), Qt::RightButton);
  QTest::qWait(200);
  EXPECT_EQ(DecodeMarkPoints(StoredPoints(kPath)).size(), 2u);

  // Each change was a step of its own.
  Undo();
  Undo();
  Undo();
  EXPECT_EQ(StoredPoints(kPath), before);

  // An area keeps its closing point equal to its first when the first moves.
  SetView(14, kLat + 0.014, kLon - 0.015);
  Click(Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kArea)));
  ASSERT_TRUE(Eventually([&] { return Drawn()["current"].toInt() == kArea; }));
  const std::string area = StoredPoints(kArea);
  const QPoint first = Screen(QStringLiteral("MarksVertexPoint(0)"));
  Drag(first, first + QPoint(-30, 20));
  ASSERT_TRUE(Eventually([&] { return StoredPoints(kArea) != area; }));
  const std::string moved = StoredPoints(kArea);
  ASSERT_EQ(moved.size(), area.size());
  EXPECT_EQ(moved.substr(0, 24), moved.substr(moved.size() - 24));
  EXPECT_EQ(MarkShape(DecodeMarkPoints(moved)), TMarkShape::msPolygon);
  EXPECT_EQ(moved.substr(24, 48), area.substr(24, 48));
}

TEST_F(MapMarksTest, ANewPathPlacedByClicksIsARowOfTheCurrentCategoryWithItsNameOpen) {
  ShowMap(13);
  // "Edit" -> "New mark on map" -> "Path", by clicks on the menus.
  ClickMenuBar("Edit1");
  QMenu& edit = window_->Edit().Menu();
  ASSERT_TRUE(Eventually([&] { return edit.isVisible(); }));
  QAction* newOnMap = window_->findChild<QAction*>(QStringLiteral("NewMarkOnMap1"));
  ASSERT_NE(newOnMap, nullptr);
  QTest::mouseClick(&edit, Qt::LeftButton, {}, edit.actionGeometry(newOnMap).center());
  QMenu* shapes = newOnMap->menu();
  ASSERT_TRUE(Eventually([&] { return shapes->isVisible(); }));
  QAction* path = window_->findChild<QAction*>(QStringLiteral("NewPathOnMap1"));
  QTest::mouseClick(shapes, Qt::LeftButton, {}, shapes->actionGeometry(path).center());
  ASSERT_TRUE(Eventually(
      [&] { return PageValue(*map_, QStringLiteral("edit.placing !== null")).toBool(); }));

  const QPoint origin = map_->Widget().mapTo(window_.get(), QPoint(100, 150));
  const std::vector<QPoint> clicks = {origin, origin + QPoint(80, 10), origin + QPoint(120, 90)};
  std::vector<std::pair<double, double>> expected;
  for (const QPoint& at : clicks) expected.push_back(LatLngAt(at));
  const int rows = window_->GRMarks().Model().rowCount();
  Click(clicks[0]);
  QTest::qWait(400);
  Click(clicks[1]);
  QTest::qWait(400);
  QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, clicks[2]);

  // The new row, its name cell open for typing.
  ASSERT_TRUE(
      Eventually([&] { return window_->Project().CDMarks().State() == TableState::Insert; }));
  DataGrid& grid = window_->GRMarks();
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(Eventually([&] {
    editor = grid.findChild<QLineEdit*>();
    return editor != nullptr && editor->isVisible();
  }));
  EXPECT_EQ(grid.currentIndex().column(), grid.Model().ColumnOf("name"));
  QTest::keyClicks(editor, QStringLiteral("New path"));
  QTest::keyClick(editor, Qt::Key_Return);
  DataTable& marks = window_->Project().CDMarks();
  EXPECT_EQ(CurrentMarkName(), QStringLiteral("New path"));
  // As for a row inserted in the grid, leaving the row posts it.
  const int changes = marks.ChangeCount();
  QTest::keyClick(&grid, Qt::Key_Up);
  ASSERT_EQ(marks.State(), TableState::Browse);
  EXPECT_EQ(marks.ChangeCount(), changes + 1);
  EXPECT_EQ(grid.Model().rowCount(), rows + 1);
  const Record* placed = nullptr;
  for (int r = 0; r < marks.RecordCount(); ++r) {
    if (marks.PresentedRecord(r).Raw(marks.Field("name")) == "New path") {
      placed = &marks.PresentedRecord(r);
    }
  }
  ASSERT_NE(placed, nullptr);
  const TArrayExtended points = DecodeMarkPoints(placed->Raw(marks.Field("lonlatarr")));
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(MarkShape(points), TMarkShape::msPolyline);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(points[i].Lat, expected[i].first, 2e-4) << i;
    EXPECT_NEAR(points[i].Lon, expected[i].second, 2e-4) << i;
  }
  DataTable& cats = window_->Project().CDCats();
  EXPECT_EQ(placed->Int(marks.Field("categoryid")), cats.AsInteger(cats.Field("id")));

  Undo();
  EXPECT_EQ(window_->GRMarks().Model().rowCount(), rows);
}

}  // namespace
}  // namespace waybook::test
