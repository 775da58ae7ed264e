// The map page can only draw, checked in the real window on a page made
// hostile: a tile attribution and a mark name whose markup would run
// script, scripts run in the page as an injected one would, and calls of
// the web channel out of range. Beacons that must stay silent: the page's
// title (what hostile script sets), a local server that must never be
// reached, the desktop's URL handlers, the tables and the error boxes.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "UnMain.h"
#include "page_probe.h"
#include "ui/map/map_view.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

// Opens the real window on a project of two marks, with a small tile folder and an attribution
// full of markup, and then works on the map page through scripts and mouse events. Each test first
// calls ShowMap, which returns once the point is drawn, and afterwards reads the page's state back
// through PageValue or Json. What must not happen is watched from outside the page too: by a
// listening socket, by recorded desktop URLs, by the marks table and its undo action. The
// fixture's destructor adds the check for error boxes to every test.
constexpr double kLat = 55.75;
constexpr double kLon = 37.60;
constexpr int kHostile = 1;
constexpr const char* kTitle = "waybook map";

// Each part, were it markup, would change the page's title.
constexpr const char* kAttribution =
    "<img src=x onerror=\"document.title='attribution ran'\">&copy; "
    "<a href=\"https://tiles.example.org/terms\">Example tiles</a> "
    "<a href=\"javascript:document.title='link ran'\">more</a>";
// The ampersand and the bold tag matter as much as the script: text escaped twice, or taken as
// markup, would no longer equal this string.
constexpr const char* kHostileName =
    "<img src=x onerror=\"document.title='name ran'\"><b>Тропа & брод 61</b>";

// Opens the URLs the desktop would open, while it lives.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // The slot is found by its name, "open", so it has to stay a slot of a Q_OBJECT class.
  UrlRecorder() {
    for (const char* scheme : {"http", "https", "file", "javascript"}) {
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
  }
  // Handlers are registered for the whole process, so each scheme taken in the constructor is
  // given back here; otherwise later tests would not get the desktop's usual handling.
  ~UrlRecorder() override {
    for (const char* scheme : {"http", "https", "file", "javascript"}) {
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
  }
  UrlRecorder(const UrlRecorder&) = delete;
  UrlRecorder& operator=(const UrlRecorder&) = delete;

  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

class MapPageSafetyTest : public ::testing::Test {
 protected:
  MapPageSafetyTest()
      : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb"),
        tilesDir_(fs::path(temp_.path().toStdString()) / "tiles") {
    // One mark is a point and the other a path, so the page counts one marker and one shape. The
    // tests rely on that when they expect MarksDrawn().markers to be 1.
    WriteProjectTables(
        projectDir_, {{1, Cp("<b>Броды</b>")}},
        {{kHostile, Cp(kHostileName), 1, 0, std::nullopt, std::nullopt, PointRecord(kLon, kLat)},
         {2, Cp("Родник"), 1, 0, std::nullopt, std::nullopt,
          PointList({{kLon + 0.01, kLat}, {kLon + 0.02, kLat + 0.005}})}});
    WriteTiles(tilesDir_, kLat, kLon, 12, 12);
    // A picture beside the tile folder: no tile of the template.
    QImage secret(8, 8, QImage::Format_RGB32);
    // A valid picture, so that a failure to load it is due to where it lies and not to its
    // contents.
    secret.fill(Qt::red);
    secret.save(QString::fromStdString((fs::path(temp_.path().toStdString()) / "secret.png")));
    window_ = OpenMapWindow(dialogs_, projectDir_, tilesDir_, kAttribution);
  }
  // The window goes first, while the dialogs it was given and the folder its project lies in still
  // exist; the tile settings are forgotten only after that.
  ~MapPageSafetyTest() override {
    EXPECT_EQ(dialogs_.errors, QStringList());
    window_.reset();
    ForgetTileSettings();
  }

  // Shows the map at the marks and waits until they are drawn.
  MapView& ShowMap() {
    // Both spies in this method are made before the action they watch, so a signal that comes
    // early is not lost.
    QSignalSpy created(&window_->Map(), &MapPanel::mapCreated);
    QMenuBar& bar = *window_->menuBar();
    QAction* show = window_->findChild<QAction*>(QStringLiteral("Show1"));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(show).center());
    EXPECT_TRUE(created.wait(30000)) << "the map page did not report";
    MapView* map = ShownMap(*window_);
    // An ASSERT macro returns without a value, which a method returning a reference cannot do, so
    // a missing view is thrown.
    if (map == nullptr) throw std::runtime_error("no map view");
    QSignalSpy drawn(&window_->MapMarks(), &MarksOnMap::viewDrawn);
    // Seventeen significant digits carry a double through text without changing its value.
    PageValue(*map, QStringLiteral("map.setView([%1,%2],12,{animate:false});true")
                        .arg(kLat, 0, 'g', 17)
                        .arg(kLon, 0, 'g', 17));
    EXPECT_TRUE(drawn.count() > 0 || drawn.wait(10000));
    // The signal only tells that some view was drawn, so the page is asked as well until it
    // reports the one marker.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return PageValue(*map, QStringLiteral("MarksDrawn().markers")).toInt() == 1; },
        10000));
    return *map;
  }

  // Evaluates a script expression and brings its value back with its type. The text is wrapped in
  // brackets because QJsonDocument takes only an array or an object at the top level: a result of
  // 2 becomes [2], and its element 0 is the number.
  static QJsonValue Json(MapView& map, const QString& script) {
    const QString text =
        PageValue(map, QStringLiteral("JSON.stringify(%1)").arg(script)).toString();
    return QJsonDocument::fromJson(("[" + text + "]").toUtf8()).array().at(0);
  }

  // Where an element of the page is, in the window.
  QPoint InWindow(MapView& map, const QString& selector) {
    // The selector is put between single quotes in the script, so it may contain double quotes but
    // no single ones. The result is the centre of the element's box.
    const QJsonArray box =
        Json(map, QStringLiteral("(function(){var r=document.querySelector('%1')"
                                 ".getBoundingClientRect();return [r.left+r.width/2,"
                                 "r.top+r.height/2];})()")
                      .arg(selector))
            .toArray();
    return map.Widget().mapTo(window_.get(),
                              QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())));
  }

  // Declared before the two paths because their initializers read it, and members are initialized
  // in the order of declaration.
  QTemporaryDir temp_;
  fs::path projectDir_;
  fs::path tilesDir_;
  FakeDialogs dialogs_;
  std::unique_ptr<TfrmMain> window_;
};

// The same name is followed to two places, the tooltip of the drawn mark and the title of the
// marker that a double click in the grid puts on the map. Both must give back the exact text, and
// the page's title must not have changed.
TEST_F(MapPageSafetyTest, AHostileAttributionAndNameAreShownAsTextAndRunNothing) {
  MapView& map = ShowMap();
  EXPECT_EQ(PageUrl(map.Widget()), QUrl(QStringLiteral("qrc:/waybook-map/map.html")));
  // The name as the marker's title (a double click) and as its tooltip.
  PageValue(map, QStringLiteral("marks.byId[%1].openTooltip();true").arg(kHostile));
  DataGrid& grid = window_->GRMarks();
  // Row 0 has to be the row of kHostile, as the marker's title is compared with that name below.
  const QModelIndex cell = grid.Model().index(0, grid.Model().ColumnOf("name"));
  QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {},
                     grid.viewport()->mapTo(window_.get(), grid.visualRect(cell).center()));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return PageValue(map, QStringLiteral("!!items.marker.getElement()")).toBool(); }));
  // Something that must not happen gives no signal to wait for. An image's onerror would run only
  // after its load had failed, so the page gets a fixed time.
  QTest::qWait(1000);  // time for whatever would run

  EXPECT_EQ(PageValue(map, QStringLiteral("document.title")).toString(), kTitle);
  const QString attribution =
      QStringLiteral("document.querySelector('.leaflet-control-attribution')");
  EXPECT_EQ(PageValue(map, attribution + QStringLiteral(".textContent")).toString(),
            QString::fromUtf8("Leaflet | <img src=x onerror=\"document.title='attribution ran'\">© "
                              "Example tiles <a href=\"javascript:document.title='link ran'\">"
                              "more</a>"));
  // Links: Leaflet's and the tile server's, nothing else of the markup.
  EXPECT_EQ(Json(map, attribution + QStringLiteral(".querySelectorAll('*').length")).toInt(), 2);
  EXPECT_EQ(Json(map, QStringLiteral("Array.from(%1.querySelectorAll('a')).map(function(a)"
                                     "{return a.href;})")
                          .arg(attribution))
                .toArray(),
            (QJsonArray{"https://leafletjs.com/", "https://tiles.example.org/terms"}));
  const QString name = QString::fromUtf8(kHostileName);
  EXPECT_EQ(PageValue(map, QStringLiteral("document.querySelector('.leaflet-tooltip').textContent"))
                .toString(),
            name);
  EXPECT_EQ(PageValue(map, QStringLiteral("document.querySelectorAll('.leaflet-tooltip *')"
                                          ".length"))
                .toInt(),
            1);  // the text's own span
  EXPECT_EQ(PageValue(map, QStringLiteral("items.marker.getElement().title")).toString(), name);
}

// A script in the page (as an injected one would be) reads no file, reaches
// no server, and loads no picture but the page's own and the tiles of the
// template.
TEST_F(MapPageSafetyTest, ThePageLoadsOnlyItsResourcesAndTheTemplatesTiles) {
  // Listens on a free port of this machine. The test never takes a connection from it, so one that
  // was made would still be pending at the end.
  QTcpServer beacon;
  ASSERT_TRUE(beacon.listen(QHostAddress::LocalHost));
  const QString server = QStringLiteral("http://127.0.0.1:%1").arg(beacon.serverPort());
  MapView& map = ShowMap();
  // A tile that has loaded supplies an address known to work. It is used twice below: as a picture
  // it must load again, while read as data it must be blocked, so there the way of asking decides
  // and not the address.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return PageValue(map, QStringLiteral("!!document.querySelector('.leaflet-tile-loaded')"))
            .toBool();
      },
      10000));
  const QString tile =
      PageValue(map, QStringLiteral("document.querySelector('.leaflet-tile-loaded').src"))
          .toString();
  const QString folder = QString::fromStdString(tilesDir_.string());
  const QString secret = QString::fromStdString(temp_.path().toStdString()) + "/secret.png";
  struct Case {
    const char* label;
    const char* how;  // "image" or "read"
    QString url;
    // Either "loaded" or "blocked". A read that succeeds is recorded as "read" with a length,
    // which equals neither and fails the case.
    const char* outcome;
  };
  // The first three cases must load, which shows that the probe can report success. The same
  // secret.png is then asked for in three ways; in the last, "12/.." leads back to the tile folder
  // and the second ".." out of it, to where the picture lies.
  const std::vector<Case> cases = {
      {"a tile the map loaded", "image", tile, "loaded"},
      {"Leaflet's picture", "image", QStringLiteral("qrc:/leaflet/images/layers.png"), "loaded"},
      {"an icon's image data", "image",
       QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlE"
                      "QVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="),
       "loaded"},
      {"a file beside the tiles", "image", "file://" + secret, "blocked"},
      {"a file beside the tiles, by the tiles' scheme", "image", "waybook-tiles://" + secret,
       "blocked"},
      {"out of the tile folder by '..'", "image",
       QStringLiteral("waybook-tiles://%1/12/../../secret.png").arg(folder), "blocked"},
      {"a picture of a server", "image", server + "/beacon.png", "blocked"},
      {"a file read", "read", QStringLiteral("file:///etc/passwd"), "blocked"},
      {"a tile read as data", "read", tile, "blocked"},
      {"a server reached", "read", server + "/beacon", "blocked"},
  };
  // Results arrive later, so each probe writes its outcome under the key of its case. A request
  // that throws at once is recorded as blocked too, or its key would never appear and the wait
  // below would time out.
  PageValue(map, QStringLiteral("window.probe = {};"
                                "function probeImage(key, url) {"
                                "  var image = new Image();"
                                "  image.onload = function() { probe[key] = 'loaded'; };"
                                "  image.onerror = function() { probe[key] = 'blocked'; };"
                                "  image.src = url;"
                                "}"
                                "function probeRead(key, url) {"
                                "  try {"
                                "    var request = new XMLHttpRequest();"
                                "    request.onload = function() { probe[key] = 'read ' + "
                                "request.responseText.length; };"
                                "    request.onerror = function() { probe[key] = 'blocked'; };"
                                "    request.open('GET', url);"
                                "    request.send();"
                                "  } catch (error) { probe[key] = 'blocked'; }"
                                "}"
                                "true"));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Writing the URL as a JSON array and cutting off the brackets leaves a quoted and escaped
    // script string. It is filled in last, so a percent sign in it cannot be taken for a
    // placeholder.
    PageValue(map,
              QStringLiteral("%1('%2', %3);true")
                  .arg(cases[i].how == std::string("image") ? "probeImage" : "probeRead")
                  .arg(i)
                  .arg(QString::fromUtf8(
                           QJsonDocument(QJsonArray{cases[i].url}).toJson(QJsonDocument::Compact))
                           .mid(1)
                           .chopped(1)));
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Each case has its own key, so the number of keys reaches the number of cases only when
        // all have reported.
        return Json(map, QStringLiteral("Object.keys(probe).length")).toInt() == int(cases.size());
      },
      10000));
  const QJsonObject outcomes = Json(map, QStringLiteral("probe")).toObject();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(outcomes[QString::number(i)].toString(), cases[i].outcome) << cases[i].label;
  }
  // Lets the event loop run a little longer, so that a connection still on its way reaches the
  // listener before it is checked.
  QTest::qWait(200);
  EXPECT_FALSE(beacon.hasPendingConnections()) << "the page reached a server";
}

// Scripts can neither leave the map page nor open anything on the desktop;
// the user's click on the attribution's link opens it in the desktop browser.
TEST_F(MapPageSafetyTest, ThePageGoesNowhereAndALinkOpensOnlyOnAClick) {
  // Registered before the map is shown, so that it also catches a URL opened while the page loads.
  const UrlRecorder desktop;
  MapView& map = ShowMap();
  // The last script clicks the very link that the mouse clicks later. The script's click must open
  // nothing and the mouse's must, so the test tells the two kinds of click apart.
  for (const char* script : {
           "location.href = 'https://example.org/away'",
           "location.href = 'file:///etc/passwd'",
           "window.open('https://example.org/window')",
           "document.querySelector('.leaflet-control-attribution a[href^=\"https://tiles\"]')"
           ".click()",
       }) {
    PageValue(map, QString::fromLatin1(script) + QStringLiteral(";true"));
  }
  QTest::qWait(1000);
  EXPECT_EQ(PageUrl(map.Widget()), QUrl(QStringLiteral("qrc:/waybook-map/map.html")));
  EXPECT_EQ(PageValue(map, QStringLiteral("MarksDrawn().markers")).toInt(), 1) << "the map is gone";
  EXPECT_EQ(desktop.opened, QList<QUrl>());

  const QPoint link =
      InWindow(map, QStringLiteral(".leaflet-control-attribution a[href^=\"https://tiles\"]"));
  QTest::mouseMove(window_->windowHandle(), link);
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, link);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, 5000));
  // Comparing the whole list also rules out a second opening, and the page's own address below
  // shows that the click did not move the map away.
  EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://tiles.example.org/terms"))});
  EXPECT_EQ(PageUrl(map.Widget()), QUrl(QStringLiteral("qrc:/waybook-map/map.html")));
}

// What the page may send on the web channel is checked: anything else
// changes nothing and shows no error box (the fixture checks the boxes).
TEST_F(MapPageSafetyTest, ChannelCallsOutOfRangeChangeNothing) {
  MapView& map = ShowMap();
  DataTable& marks = window_->Project().CDMarks();
  const Record& hostile = marks.RecordAt(window_->MapMarks().Index()->BookmarkOf(kHostile));
  const std::string points(hostile.Raw(marks.Field("lonlatarr")));
  const int rows = window_->GRMarks().Model().rowCount();
  // Gives the mark's version and the generation as "version,generation", which fills the last two
  // arguments of a call through one placeholder. The pointMoved calls thus carry current values,
  // and it is their coordinates or their id that must get them refused.
  const QString version = PageValue(map, QStringLiteral("marks.byId[%1].markVersion + ',' + "
                                                        "marks.generation")
                                             .arg(kHostile))
                              .toString();
  // The calls mix values of the right type but out of range, such as latitude 95, with malformed
  // lists, too few points for the shape, an id no mark has and numbers like 1e300 that fit no int.
  for (const QString& call : {
           QStringLiteral("bridge.markPlaced('x', '[[55.7,37.6]]')"),
           QStringLiteral("bridge.markPlaced('p', 'not a list')"),
           QStringLiteral("bridge.markPlaced('p', '[[95,37.6]]')"),
           QStringLiteral("bridge.markPlaced('p', '[[55.7,1e308]]')"),
           QStringLiteral("bridge.markPlaced('a', '[[55.7,37.6],[55.8,37.7]]')"),
           QStringLiteral("bridge.markPlaced('l', '[[55.7,37.6],[55.8]]')"),
           QStringLiteral("bridge.markClicked(1e300)"),
           QStringLiteral("bridge.markClicked(12345)"),
           QStringLiteral("bridge.pointMoved(%1, 95, 37.6, %2)").arg(kHostile).arg(version),
           QStringLiteral("bridge.pointMoved(%1, 55.7, 1e300, %2)").arg(kHostile).arg(version),
           QStringLiteral("bridge.pointMoved(1e300, 55.7, 37.6, %1)").arg(version),
           QStringLiteral("bridge.verticesEdited(2, '[[55.7,37.6]]', %1)").arg(version),
           QStringLiteral("bridge.viewChanged(-1e300, -90, 1e300, 90, 99, 400, 300)"),
       }) {
    PageValue(map, call + QStringLiteral(";true"));
  }
  // The calls return before their effect in the window is certain, so they get time to act before
  // the state is compared.
  QTest::qWait(500);
  EXPECT_EQ(window_->GRMarks().Model().rowCount(), rows);
  EXPECT_EQ(std::string(hostile.Raw(marks.Field("lonlatarr"))), points);
  // A refused call must not leave an undo step behind, even one that would change nothing.
  EXPECT_FALSE(window_->Edit().UndoAction().isEnabled());
  // The marker must still be drawn after viewChanged was sent an impossible view.
  EXPECT_EQ(PageValue(map, QStringLiteral("MarksDrawn().markers")).toInt(), 1);
}

}  // namespace
}  // namespace waybook::test

#include "map_page_safety_test.moc"
