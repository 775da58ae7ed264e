#pragma once
// The real window with a small project open and the map shown, as the map
// tests drive it: menus clicked, the map's view set and awaited, points of
// the page found in the window, mouse drags and clicks sent to the window,
// and what the page drew read back.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UnMain.h"
#include "ui_test_support.h"

namespace waybook {
class MapView;
}

namespace waybook::test {

// Waits until the condition holds; false when it never did.
bool Eventually(const std::function<bool()>& condition);

class MapWindowFixture : public ::testing::Test {
 protected:
  MapWindowFixture();
  ~MapWindowFixture() override;

  // Writes the project, tiles around the place for zooms 12 to 14, and
  // opens the window on it.
  void OpenWindow(const std::vector<CatRow>& cats, const std::vector<MarkRow>& marks, double lat,
                  double lon);

  void ClickMenuBar(const char* name);
  // Clicks the item of the map's tool bar.
  void ClickTool(QAction& action);
  // Shows the map, waits for its first view of the collection, then sets
  // the view and waits for that one.
  MapView& ShowMap(int zoom, double lat, double lon);
  // Runs a script that changes the view and waits until the answer for the
  // new view is drawn.
  void AwaitDrawn(const QString& script);
  // Runs `act` and waits for the answer of the view it brings.
  void AwaitDrawnAfter(const std::function<void()>& act);
  void SetView(int zoom, double lat, double lon);
  // MarksDrawn() of the page.
  QJsonObject Drawn();
  // A script's JSON value.
  QJsonObject PageObject(const QString& script);
  // A point of the page (map pixels) in the window's coordinates.
  QPoint InWindow(const QJsonArray& pagePoint) const;
  // The point a script gives ([x, y] in the map's pixels) in the window.
  QPoint Screen(const QString& script);
  // [lat, lon] under a point of the window.
  std::pair<double, double> LatLngAt(const QPoint& inWindow);
  // The map's view: [south, west, north, east].
  std::vector<double> ViewBounds();
  // A drag with the left button through the window: press (with the
  // modifiers), moves in small steps, release (or Escape before the release).
  void Drag(const QPoint& from, const QPoint& to, bool escape = false,
            Qt::KeyboardModifiers modifiers = {});
  void Click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton);
  // The stored points of a mark, whatever category is current.
  std::string StoredPoints(int id);
  double Bound(int id, const char* field);
  QString CurrentMarkName();
  // "Edit" -> "Undo ...", by clicks.
  void Undo();
  // The window's picture, beside the test binary, named by the platform too.
  void SaveShot(const char* name);

  QTemporaryDir temp_;
  std::filesystem::path projectDir_;
  std::filesystem::path tilesDir_;
  FakeDialogs dialogs_;
  std::unique_ptr<TfrmMain> window_;
  MapView* map_ = nullptr;
};

}  // namespace waybook::test
