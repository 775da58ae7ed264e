// The map as a place to work, in the real window through mouse and key
// events: the tool bar's "Fit" items, the current mark drawn above the
// clusters, marker 0 following a dragged point, a new mark drawn from its
// placing until it is posted or cancelled, and a rectangle drawn with Ctrl
// and a drag making the marks inside it the marks grid's selected rows.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "database/project/mark_geometry.h"
#include "map_window_fixture.h"
#include "page_probe.h"
#include "ui/grid/table_text.h"
#include "ui/map/map_view.h"

namespace waybook::test {
namespace {

// "Alpha" (id 1): a crowd of 30 points, a point north-east of it and a
// path; "Beta" (id 2): three points to the south-west; "Gamma" (id 3,
// hidden): a point amid the crowd and one far east.
constexpr double kLat = 55.75;
// With kLat this is the crowd's south-west corner; its points go north and east from here.
constexpr double kLon = 37.60;
// The crowd has ids 1 to 30 while its names count from 0, so "Crowd 29" is id 30.
constexpr int kCrowd = 30;
constexpr int kNorthEast = 100;
constexpr int kPath = 101;
constexpr int kBeta = 200;  // 200, 201, 202
constexpr int kHiddenAmid = 300;
constexpr int kHiddenFar = 301;

// Latitude comes first here and in the map's calls, but PointRecord and PointList take the
// longitude first, so the two are swapped wherever a mark is made from a Place.
struct Place {
  double lat, lon;
};
constexpr Place kNorthEastAt{55.95, 37.95};
constexpr Place kBetaAt{55.20, 36.80};
constexpr Place kHiddenFarAt{56.5, 39.0};

// Each row begins with its id, name and category. The ids must differ, because the tests find
// marks by them on the page and in the table.
std::vector<MarkRow> Marks() {
  std::vector<MarkRow> marks;
  // Six points to a row and five rows, 0.0002 degrees apart. For i = 29 the remainder is 5 and the
  // quotient 4, which gives longitude 37.601 and latitude 55.7508, the crowd's north-east corner.
  for (int i = 0; i < kCrowd; ++i) {
    marks.push_back({i + 1, "Crowd " + std::to_string(i), 1, 0, std::nullopt, std::nullopt,
                     PointRecord(kLon + 0.0002 * (i % 6), kLat + 0.0002 * (i / 6))});
  }
  marks.push_back({kNorthEast, "North-east", 1, 0, std::nullopt, std::nullopt,
                   PointRecord(kNorthEastAt.lon, kNorthEastAt.lat)});
  marks.push_back({kPath, "Path", 1, 0, std::nullopt, std::nullopt,
                   PointList({{kLon + 0.05, kLat + 0.05}, {kLon + 0.08, kLat + 0.06}})});
  for (int i = 0; i < 3; ++i) {
    marks.push_back({kBeta + i, "Beta " + std::to_string(i), 2, 0, std::nullopt, std::nullopt,
                     PointRecord(kBetaAt.lon + 0.01 * i, kBetaAt.lat + 0.01 * i)});
  }
  // It lies between the crowd's steps of 0.0002 and 0.0004, inside any rectangle around the crowd,
  // so only its hidden category can keep it out of a selection.
  marks.push_back({kHiddenAmid, "Hidden amid", 3, 0, std::nullopt, std::nullopt,
                   PointRecord(kLon + 0.0003, kLat + 0.0003)});
  marks.push_back({kHiddenFar, "Hidden far", 3, 0, std::nullopt, std::nullopt,
                   PointRecord(kHiddenFarAt.lon, kHiddenFarAt.lat)});
  return marks;
}
// The crowd, two more marks of Alpha, three of Beta and two of Gamma: 37. It has to follow any
// change in Marks(), since the find bar's count is compared with it.
constexpr int kAllMarks = kCrowd + 2 + 3 + 2;

// Opens the window with the three categories and the marks above, and gives the tests helpers that
// turn names and places into mouse events and read back what the page and the table hold. A new
// fixture is made for each test, so marks moved, added or hidden in one are not seen by the next.
class MapToolsTest : public MapWindowFixture {
 protected:
  MapToolsTest() {
    OpenWindow({{1, "Alpha"}, {2, "Beta"}, {3, "Gamma", false}}, Marks(), kLat, kLon);
  }

  // The row of the marks grid that shows the mark named so.
  int RowNamed(const QString& name) {
    TableModel& model = window_->GRMarks().Model();
    for (int r = 0; r < model.rowCount(); ++r) {
      if (model.data(model.index(r, model.ColumnOf("name"))).toString() == name) return r;
    }
    // Also an answer that tests use: -1 shows that a mark is not among the grid's rows.
    return -1;
  }
  // The middle of the name cell in coordinates of the viewport, so the events have to be sent to
  // the viewport and not to the grid itself.
  QPoint RowPoint(int row) {
    TableModel& model = window_->GRMarks().Model();
    return window_->GRMarks().visualRect(model.index(row, model.ColumnOf("name"))).center();
  }
  // A click on the mark's row in the grid (with the modifiers).
  void ClickRow(const QString& name, Qt::KeyboardModifiers modifiers = {}) {
    const int row = RowNamed(name);
    // Without this a missing name would become a click at the place of row -1.
    ASSERT_GE(row, 0) << name.toStdString();
    QTest::mouseClick(window_->GRMarks().viewport(), Qt::LeftButton, modifiers, RowPoint(row));
  }
  void ClickCategory(const QString& name) {
    DataGrid& grid = window_->GrCats();
    TableModel& model = grid.Model();
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex cell = model.index(r, model.ColumnOf("name"));
      if (model.data(cell).toString() == name) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        return;
      }
    }
    // Reached only when no row has the name, because the click above returns.
    FAIL() << "no category " << name.toStdString();
  }
  // The view holds south, west, north and east in this order, so elements 0 and 2 bound the
  // latitude and 1 and 3 the longitude. A view of another size counts as not containing the place.
  bool InView(const std::vector<double>& view, Place p) {
    return view.size() == 4 && view[0] <= p.lat && p.lat <= view[2] && view[1] <= p.lon &&
           p.lon <= view[3];
  }
  // A place of the page in the window's coordinates.
  QPoint At(Place p) {
    // Seventeen significant digits carry a double through text unchanged, so the page works with
    // the very same place. It answers in pixels from the map's corner, which Screen turns into a
    // point of the window.
    return Screen(QStringLiteral("(function(){var c=map.latLngToContainerPoint([%1,%2]);"
                                 "return [c.x,c.y];})()")
                      .arg(p.lat, 0, 'g', 17)
                      .arg(p.lon, 0, 'g', 17));
  }
  QJsonObject CurrentDrawn() { return PageObject(QStringLiteral("MarksCurrentDrawn()")); }
  std::vector<double> Centre() {
    const std::vector<double> v = ViewBounds();
    return {(v[0] + v[2]) / 2, (v[1] + v[3]) / 2};
  }
  void ExpectSameView(const std::vector<double>& before, const char* what) {
    // The sizes are compared before the loop because it indexes both views by the length of the
    // new one. At zoom 14 a pixel is nearly 0.0001 degrees of longitude, so a tolerance of 1e-9
    // lets not even a move by one pixel pass.
    const std::vector<double> now = ViewBounds();
    ASSERT_EQ(now.size(), before.size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], before[i], 1e-9) << what;
  }
  DataTable& MarksTable() { return window_->Project().CDMarks(); }
  // Goes from the id to a bookmark by the map's index and from there to the record, so it also
  // answers for marks that the grid is not showing at the time.
  bool Visible(int id) {
    DataTable& marks = MarksTable();
    return marks.RecordAt(window_->MapMarks().Index()->BookmarkOf(id)).Bool(marks.Field("visible"));
  }
  // Chooses an item as a user would, with the mouse. The menu must be visible and the item enabled
  // before the click, since a click on a disabled item does nothing.
  void ClickEditItem(const char* name) {
    ClickMenuBar("Edit1");
    QMenu& edit = window_->Edit().Menu();
    ASSERT_TRUE(Eventually([&] { return edit.isVisible(); }));
    QAction* item = window_->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(Eventually([&] { return item->isEnabled(); })) << name;
    QTest::mouseClick(&edit, Qt::LeftButton, {}, edit.actionGeometry(item).center());
  }
};

// Each case picks rows or a category, uses one tool and checks which places are then in view. The
// cases run in order in one window and the selection carries over: the last one relies on Alpha,
// chosen by the case before it.
TEST_F(MapToolsTest, FitAllCategoryAndSelectionShowTheirMarksAndNoMore) {
  ShowMap(5, 40.0, 10.0);
  struct Case {
    const char* what;
    std::function<void()> choose;  // the rows or category, by clicks
    QAction* tool;
    std::vector<Place> shown;
    std::vector<Place> notShown;
    // The least zoom after the fit. It catches a view that holds the right marks but is far too
    // wide; the smaller the area, the higher the number.
    int minZoom;
  };
  MapPanel& panel = window_->Map();
  const std::vector<Case> cases = {
      {"Fit all: the visible categories' marks, not the hidden one's",
       [] {},
       &panel.FitAllAction(),
       {{kLat, kLon}, kNorthEastAt, kBetaAt},
       {kHiddenFarAt},
       7},
      {"Fit category: Alpha's marks, not Beta's",
       [this] { ClickCategory("Alpha"); },
       &panel.FitCategoryAction(),
       {{kLat, kLon}, kNorthEastAt},
       {kBetaAt},
       9},
      {"Fit category: Beta's marks",
       [this] { ClickCategory("Beta"); },
       &panel.FitCategoryAction(),
       {kBetaAt},
       {{kLat, kLon}, kNorthEastAt},
       11},
      {"Fit selection: one point, at a street's zoom",
       [this] {
         // The case before left Beta chosen, so Alpha is chosen again before its row is looked
         // for. A single point has no extent that could set the zoom, hence the separate bound of
         // 17.
         ClickCategory("Alpha");
         ClickRow("North-east");
       },
       &panel.FitSelectionAction(),
       {kNorthEastAt},
       {{kLat, kLon}},
       17},
      {"Fit selection: two rows chosen by Ctrl and clicks",
       [this] {
         // The plain click starts a new selection and so drops North-east, left selected by the
         // case before; the click with Ctrl adds it again. Crowd 0 stands exactly at kLat and
         // kLon.
         ClickRow("Crowd 0");
         ClickRow("North-east", Qt::ControlModifier);
       },
       &panel.FitSelectionAction(),
       {{kLat, kLon}, kNorthEastAt},
       {kBetaAt},
       9},
  };
  for (const Case& c : cases) {
    // Back to the same distant view, so that no case can pass with what the one before it left on
    // the screen.
    SetView(5, 40.0, 10.0);
    c.choose();
    QTest::qWait(100);
    AwaitDrawnAfter([&] { ClickTool(*c.tool); });
    const std::vector<double> view = ViewBounds();
    for (const Place& p : c.shown) EXPECT_TRUE(InView(view, p)) << c.what << " " << p.lat;
    for (const Place& p : c.notShown) EXPECT_FALSE(InView(view, p)) << c.what << " " << p.lat;
    EXPECT_GE(Drawn()["zoom"].toInt(), c.minZoom) << c.what;
    if (std::string(c.what).starts_with("Fit all")) SaveShot("map_fit_all");
  }
  SaveShot("map_fit_selection");
}

TEST_F(MapToolsTest, TheCurrentMarkStandsAboveTheClustersWithItsRing) {
  ShowMap(12, kLat, kLon);
  const QJsonObject before = Drawn();
  // If this zoom made no cluster, there would be nothing for the current mark to stand above, and
  // the rest would prove nothing.
  ASSERT_GE(before["clusters"].toInt(), 1);
  // The northmost row of the crowd: drawn in the order of their places, it
  // would stand below the cluster's icon.
  ClickRow("Crowd 29");
  ASSERT_TRUE(Eventually([&] { return CurrentDrawn()["own"].toBool(); }))
      << "the current mark is given singly";
  EXPECT_TRUE(Eventually([&] { return CurrentDrawn()["onTop"].toBool(); }))
      << "no cluster above it";
  const QJsonObject current = CurrentDrawn();
  EXPECT_EQ(current["id"].toInt(), 30);
  EXPECT_TRUE(current["ring"].toBool());
  const QJsonObject drawn = Drawn();
  // A mark that goes from one count to another leaves the sum as it was. Drawn singly but still
  // counted in its cluster, it would make the sum greater by one.
  EXPECT_EQ(drawn["markers"].toInt() + drawn["shapes"].toInt() + drawn["clustered"].toInt(),
            before["markers"].toInt() + before["shapes"].toInt() + before["clustered"].toInt())
      << "it left its cluster: counted once";
  SaveShot("map_current_above_clusters");

  // What the pointer meets at its icon's tip is the mark: a click there
  // keeps it current and does not zoom into the cluster under it.
  const int zoom = drawn["zoom"].toInt();
  // The anchor is the icon's tip and y grows downwards, so four pixels less is a point on the icon
  // itself.
  Click(Screen(QStringLiteral("MarksAnchorPoint(30)")) - QPoint(0, 4));
  // The checks that follow expect no change, and waiting for a condition would succeed at once.
  // The fixed pause gives an unwanted zoom the time to show.
  QTest::qWait(400);
  EXPECT_EQ(Drawn()["zoom"].toInt(), zoom);
  EXPECT_EQ(CurrentMarkName(), QStringLiteral("Crowd 29"));

  // Another mark current: the first goes back into its cluster.
  ClickRow("Crowd 26");
  ASSERT_TRUE(Eventually([&] { return CurrentDrawn()["id"].toInt() == 27; }));
  ASSERT_TRUE(Eventually([&] { return CurrentDrawn()["own"].toBool(); }));
  EXPECT_TRUE(CurrentDrawn()["onTop"].toBool());
  ASSERT_TRUE(
      Eventually([&] { return !PageValue(*map_, QStringLiteral("!!marks.byId[30]")).toBool(); }));
}

// Follows one change through all its places: the drag on the page alters the stored points, marker
// 0 goes to the new place, and an undo brings it back. The page answers with a delay, so each
// stage is awaited before the next begins.
TEST_F(MapToolsTest, MarkerZeroFollowsTheDraggedPointAndItsUndo) {
  ShowMap(14, kNorthEastAt.lat, kNorthEastAt.lon);
  ClickRow("North-east");
  // A double click in the grid sets marker 0 on the point.
  const int row = RowNamed("North-east");
  QTest::mouseDClick(window_->GRMarks().viewport(), Qt::LeftButton, {}, RowPoint(row));
  ASSERT_TRUE(
      Eventually([&] { return PageSnapshot(*map_)["marker"].toObject()["visible"].toBool(); }));
  ASSERT_TRUE(Eventually([&] { return Drawn()["current"].toInt() == kNorthEast; }));
  // The screen point read next has to belong to a settled view, or the drag would start beside the
  // mark.
  QTest::qWait(300);

  const QPoint from = Screen(QStringLiteral("MarksScreenPoint(%1)").arg(kNorthEast));
  // The drag goes to the right and down, so the latitude must change; that change in the stored
  // points shows that the drop has reached the table.
  Drag(from, from + QPoint(70, 40));
  ASSERT_TRUE(Eventually(
      [&] { return DecodeMarkPoints(StoredPoints(kNorthEast))[0].Lat != kNorthEastAt.lat; }));
  const TMarkPoint moved = DecodeMarkPoints(StoredPoints(kNorthEast))[0];
  // Reads the marker from the page at each call, so that Eventually sees it move.
  const auto markerAt = [&] {
    const QJsonObject marker = PageSnapshot(*map_)["marker"].toObject();
    return std::pair(marker["lat"].toDouble(), marker["lon"].toDouble());
  };
  // The doubles are compared exactly: a rounding anywhere on the way to the page or back would
  // fail here.
  ASSERT_TRUE(Eventually([&] { return markerAt() == std::pair(moved.Lat, moved.Lon); }))
      << "marker 0 stands where the point now is";
  EXPECT_EQ(window_->Map().Items().marker.position, (MapLatLng{moved.Lat, moved.Lon}))
      << "and is kept there for a map made anew";
  // The pin's tip and the mark's anchor are one pixel.
  const QPoint pin = Screen(QStringLiteral(
      "(function(){var c=map.latLngToContainerPoint(items.marker.getLatLng());return "
      "[c.x,c.y];})()"));
  // Both places are rounded to whole pixels, and that may set them one pixel apart.
  EXPECT_LE(
      (pin - Screen(QStringLiteral("MarksAnchorPoint(%1)").arg(kNorthEast))).manhattanLength(), 1);
  SaveShot("map_pin_after_drag");

  Undo();
  ASSERT_TRUE(Eventually([&] {
    return markerAt() == std::pair(kNorthEastAt.lat, kNorthEastAt.lon);
  })) << "an undo takes both back";
}

// Both endings of a new mark are tried in one window, in order. The area posted by the first case
// stays, so the view and the number of rows are taken anew for each case.
TEST_F(MapToolsTest, ANewMarkStaysDrawnUntilPostedOrCancelledAndTheMapStays) {
  struct Case {
    const char* what;
    const char* item;            // of "New mark on map"
    std::vector<QPoint> clicks;  // from the map's corner; the last one doubled
    bool post;
  };
  const std::vector<Case> cases = {
      {"an area, posted by leaving the row",
       "NewAreaOnMap1",
       {{120, 160}, {220, 170}, {180, 260}},
       true},
      {"a point, cancelled by Escape", "NewPointOnMap1", {{150, 200}}, false},
  };
  // Far from every mark, so that the rows around the new one are out of view.
  ShowMap(13, 54.0, 35.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The way leads through two popups, and each is awaited because its items can be clicked only
    // while it is shown.
    ClickMenuBar("Edit1");
    QMenu& edit = window_->Edit().Menu();
    ASSERT_TRUE(Eventually([&] { return edit.isVisible(); }));
    QAction* newOnMap = window_->findChild<QAction*>(QStringLiteral("NewMarkOnMap1"));
    QTest::mouseClick(&edit, Qt::LeftButton, {}, edit.actionGeometry(newOnMap).center());
    QMenu* shapes = newOnMap->menu();
    ASSERT_TRUE(Eventually([&] { return shapes->isVisible(); }));
    QAction* item = window_->findChild<QAction*>(QString::fromLatin1(c.item));
    QTest::mouseClick(shapes, Qt::LeftButton, {}, shapes->actionGeometry(item).center());
    // The page has to be in its placing mode before the first click, which would otherwise be an
    // ordinary click on the map.
    ASSERT_TRUE(Eventually(
        [&] { return PageValue(*map_, QStringLiteral("edit.placing !== null")).toBool(); }));

    // Taken before the first click, these are what the map and the grid are compared with after
    // the placing and again after the post or the cancel.
    const std::vector<double> view = ViewBounds();
    const int rows = window_->GRMarks().Model().rowCount();
    // Sends all clicks but the last: two for the area, none for the point.
    for (std::size_t i = 0; i + 1 < c.clicks.size(); ++i) {
      Click(map_->Widget().mapTo(window_.get(), c.clicks[i]));
      // The pause keeps two clicks from being joined into a double click, which would end the
      // shape too early.
      QTest::qWait(400);
    }
    const QPoint last = map_->Widget().mapTo(window_.get(), c.clicks.back());
    // A double click ends a shape of several vertices, while a point is complete with its one
    // click.
    if (c.clicks.size() > 1) {
      QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, last);
    } else {
      Click(last);
    }
    ASSERT_TRUE(Eventually([&] { return MarksTable().State() == TableState::Insert; }));
    ASSERT_TRUE(Eventually([&] { return CurrentDrawn()["fresh"].toBool(); }));
    // The mark is checked once more after half a second, because a later redraw could still take
    // it off the map or move the view.
    QTest::qWait(500);
    QJsonObject current = CurrentDrawn();
    EXPECT_TRUE(current["fresh"].toBool()) << "still drawn while the name is typed";
    EXPECT_TRUE(current["shape"].toBool());
    EXPECT_TRUE(current["ring"].toBool());
    ExpectSameView(view, "the map stays where the mark was drawn");
    SaveShot(c.post ? "map_new_area_before_post" : "map_new_point_before_post");

    DataGrid& grid = window_->GRMarks();
    QLineEdit* editor = nullptr;
    // The grid makes its editor when the name cell opens, so it is looked up again at each attempt
    // until it exists and is visible.
    ASSERT_TRUE(Eventually([&] {
      editor = grid.findChild<QLineEdit*>();
      return editor != nullptr && editor->isVisible();
    }));
    if (c.post) {
      QTest::keyClicks(editor, QStringLiteral("Meadow"));
      // Return ends the editing of the cell only; it is the step to the row above that posts the
      // record. The state is therefore checked at once, without waiting.
      QTest::keyClick(editor, Qt::Key_Return);
      QTest::keyClick(&grid, Qt::Key_Up);
      ASSERT_EQ(MarksTable().State(), TableState::Browse);
      EXPECT_EQ(grid.Model().rowCount(), rows + 1);
      // The posted mark is drawn by the collection now.
      ASSERT_TRUE(Eventually([&] { return Drawn()["shapes"].toInt() >= 1; }));
    } else {
      // The first Escape closes the editor, the second goes to the grid and cancels the inserted
      // row, so the count of rows is again that from before.
      QTest::keyClick(editor, Qt::Key_Escape);
      QTest::keyClick(&grid, Qt::Key_Escape);
      ASSERT_TRUE(Eventually([&] { return MarksTable().State() == TableState::Browse; }));
      EXPECT_EQ(grid.Model().rowCount(), rows);
      ASSERT_TRUE(Eventually([&] { return !CurrentDrawn()["shape"].toBool(); }))
          << "a cancelled mark leaves the map";
    }
    QTest::qWait(500);
    EXPECT_FALSE(CurrentDrawn()["fresh"].toBool());
    ExpectSameView(view, "leaving the new row does not move the map");
  }
}

// The page draws the rectangle, the find bar shows its marks as a result, and the bulk edit works
// on the rows selected there. Escape then has to restore the category and rows from before the
// drag.
TEST_F(MapToolsTest, ARectangleDrawnWithCtrlSelectsTheMarksInsideForABulkEdit) {
  // The offsets are half the crowd's extent of 0.0008 by 0.001 degrees, so the crowd is in the
  // middle of the view.
  ShowMap(14, kLat + 0.0004, kLon + 0.0005);
  const int alphaRows = window_->GRMarks().Model().rowCount();
  const std::vector<double> view = ViewBounds();
  // The corners leave a margin on every side: latitudes from -0.0003 to 0.0012 hold the crowd's 0
  // to 0.0008, and longitudes from -0.0004 to 0.0014 its 0 to 0.001. The path begins 0.05 away and
  // stays outside.
  const QPoint from = At({kLat - 0.0003, kLon - 0.0004});
  const QPoint to = At({kLat + 0.0012, kLon + 0.0014});

  // Ctrl and a drag: the rectangle is drawn while the button is held.
  QWindow* window = window_->windowHandle();
  QTest::mouseMove(window, from);
  QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, from);
  // Moves in eighths of the way, so that the page sees a drag and not one jump. For i = 8 the
  // point is exactly the far corner.
  for (int i = 1; i <= 8; ++i) {
    QTest::qWait(20);
    QTest::mouseMove(window, from + (to - from) * i / 8);
  }
  QTest::qWait(100);
  const QJsonArray box =
      QJsonDocument::fromJson(
          PageValue(*map_, QStringLiteral("JSON.stringify(AreaSelectBox())")).toString().toUtf8())
          .array();
  ASSERT_EQ(box.size(), 4) << "the rectangle is on the map";
  // The third number is the rectangle's width in pixels; two are allowed for rounding.
  EXPECT_NEAR(box[2].toDouble(), std::abs(to.x() - from.x()), 2);
  SaveShot("map_area_rectangle");
  QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, to);

  // The crowd's marks are the grid's rows, all selected, with their
  // category; not the hidden category's mark amid them, nor those outside.
  FindBar& find = window_->Find();
  ASSERT_TRUE(Eventually([&] { return find.Searching(); }));
  DataGrid& grid = window_->GRMarks();
  EXPECT_TRUE(find.isVisible());
  EXPECT_EQ(grid.Model().rowCount(), kCrowd);
  EXPECT_EQ(grid.SelectedBookmarks().size(), std::size_t(kCrowd));
  EXPECT_EQ(find.Count().text(), QStringLiteral("%1 of %2").arg(kCrowd).arg(kAllMarks));
  const int categoryColumn = grid.Model().ColumnOf("category");
  ASSERT_GE(categoryColumn, 0);
  EXPECT_FALSE(grid.isColumnHidden(categoryColumn));
  EXPECT_EQ(grid.Model().data(grid.Model().index(0, categoryColumn)).toString(),
            QStringLiteral("Alpha"));
  EXPECT_EQ(RowNamed("Hidden amid"), -1);
  ExpectSameView(view, "Ctrl and a drag do not move the map");
  SaveShot("map_area_selected");

  // A bulk edit applies to every mark of the rectangle, and to no other.
  ClickEditItem("mnSetHidden");
  // The edit is awaited by the crowd's first and last ids, then each id is checked, so that a
  // failure names the mark.
  ASSERT_TRUE(Eventually([&] { return !Visible(1) && !Visible(kCrowd); }));
  for (int id = 1; id <= kCrowd; ++id) EXPECT_FALSE(Visible(id)) << id;
  // The mark amid the crowd is hidden by its category while its own visible field is true, so it
  // shows that the edit did not reach a mark the rectangle covered but did not select.
  for (const int id : {kNorthEast, kPath, kBeta, kHiddenAmid}) EXPECT_TRUE(Visible(id)) << id;

  // Escape goes back to the category and rows of before.
  QTest::keyClick(&grid, Qt::Key_Escape);
  ASSERT_TRUE(Eventually([&] { return !find.Searching(); }));
  EXPECT_FALSE(find.isVisible());
  DataTable& cats = window_->Project().CDCats();
  EXPECT_EQ(FromTableText(cats.AsString(cats.Field("name"))), QStringLiteral("Alpha"));
  EXPECT_EQ(grid.Model().rowCount(), alphaRows);
  EXPECT_EQ(grid.SelectedBookmarks(), std::vector<DataTable::Bookmark>{MarksTable().GetBookmark()})
      << "the current row alone is selected, as after a click on it";
}

// The same two corners are dragged twice. With Ctrl and an Escape before the release nothing may
// happen; with Shift the map has to zoom and no search may start.
TEST_F(MapToolsTest, EscapeDropsTheRectangleAndShiftStaysTheZoomBox) {
  ShowMap(14, kLat + 0.0004, kLon + 0.0005);
  const std::vector<double> view = ViewBounds();
  const QPoint from = At({kLat - 0.0003, kLon - 0.0004});
  const QPoint to = At({kLat + 0.0012, kLon + 0.0014});
  // The third argument makes the drag end with Escape.
  Drag(from, to, true, Qt::ControlModifier);
  // A search begun by the release would come with a delay, so time is left for it before its
  // absence is checked.
  QTest::qWait(300);
  EXPECT_FALSE(window_->Find().Searching()) << "Escape dropped the rectangle";
  EXPECT_TRUE(PageValue(*map_, QStringLiteral("AreaSelectBox() === null")).toBool());
  ExpectSameView(view, "nor did the map move");

  AwaitDrawnAfter([&] { Drag(from, to, false, Qt::ShiftModifier); });
  EXPECT_FALSE(window_->Find().Searching());
  // The box covers only a part of the view that was set at zoom 14, so fitting it has to raise the
  // zoom.
  EXPECT_GT(Drawn()["zoom"].toInt(), 14) << "Shift and a drag zoom into the box";
}

}  // namespace
}  // namespace waybook::test
