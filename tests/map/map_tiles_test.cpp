// What the map page may load and how it shows a tile server's attribution,
// and the checks of every call the page makes on the web channel.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <functional>
#include <limits>

#include "ui/map/map_bridge.h"
#include "ui/map/map_settings.h"
#include "ui/map/map_tiles.h"

namespace waybook {
namespace {

// Tables of inputs and expected results fix how a tile source is read from the settings, how its
// template is given to the page, which requests it lets through, how its attribution becomes HTML,
// and which numbers from the page the bridge passes on. The template, filter and attribution cases
// are plain calls without shared state. The settings test writes an ini file and changes
// environment variables of the whole process, so its order of steps matters. The bridge test uses
// one bridge for all its cases and counts the signals of each call with new spies.
TEST(MapTiles, OnlyKeysLeafletFillsAreKnown) {
  struct Case {
    const char* urlTemplate;
    const char* unknown;
  };
  // Spaces around a key are accepted, as in { z }, but the key must match as a whole: zoom is not
  // taken for z. What is reported keeps its braces.
  const Case cases[] = {
      {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", ""},
      {"https://{s}.tiles.example.org/{z}/{x}/{-y}{r}.png", ""},
      {"file:///home/u/tiles/{ z }/{x}/{y}.png", ""},
      {"https://tiles.example.org/{z}/{x}/{y}.png?key={apikey}", "{apikey}"},
      {"https://tiles.example.org/{zoom}/{x}/{y}.png", "{zoom}"},
      // Leaflet leaves what is no key as it is.
      {"https://tiles.example.org/{z}/{x}/{y}.png?q={a b}", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnknownTileKey(QString::fromUtf8(c.urlTemplate)).toStdString(), c.unknown)
        << c.urlTemplate;
  }
}

TEST(MapTiles, OnlyThePagesResourcesImageDataAndTilesOfTheTemplatePass) {
  // One filter holds all three sources, and a URL passes if it fits one of them. The third has an
  // unknown key and lets nothing through: the URL ending in key=1 is refused below, although it
  // would fit if {apikey} stood for 1.
  const MapRequestFilter filter({
      {"Road", "https://{s}.tiles.example.org/{z}/{x}/{y}{r}.png?lang=ru", "", ""},
      {"Folder", QString::fromUtf8("file:///home/u/мои тайлы/{z}/{x}/{y}.png"), "", ""},
      {"Broken", "https://tiles.example.org/{z}/{x}/{y}.png?key={apikey}", "", ""},
  });
  struct Case {
    const char* url;
    // The second argument of Allows. The page's own resources pass here with either value, tiles
    // of a server with true alone.
    bool image;
    bool allowed;
  };
  // For the key {s} the hosts a and c fit and d does not; for {r} both nothing and @2x fit. The
  // query has to match to its end, so an added x=1 is refused. Dot segments do not lead out of a
  // resource folder or through a tile path. The percent-encoded folder fits the template written
  // in plain letters, under the file scheme and under the page's own.
  const Case cases[] = {
      {"qrc:/waybook-map/map.html", false, true},
      {"qrc:/leaflet/leaflet.js", false, true},
      {"qrc:/leaflet/images/layers.png", true, true},
      {"qrc:///qtwebchannel/qwebchannel.js", false, true},
      {"qrc:/other/secret.txt", false, false},
      {"qrc:/waybook-map/../other/secret.txt", false, false},
      {"data:image/png;base64,iVBORw0KGgo=", true, true},
      {"data:text/html,<script>alert(1)</script>", false, false},
      {"about:blank", false, true},
      {"https://a.tiles.example.org/12/2474/1282.png?lang=ru", true, true},
      {"https://c.tiles.example.org/12/2474/1282@2x.png?lang=ru", true, true},
      // Only pictures: a script or a page of the tile server is no tile.
      {"https://a.tiles.example.org/12/2474/1282.png?lang=ru", false, false},
      {"https://a.tiles.example.org/12/2474/1282.png?lang=ru&x=1", true, false},
      {"https://evil.example.org/12/2474/1282.png?lang=ru", true, false},
      {"https://d.tiles.example.org/12/2474/1282.png?lang=ru", true, false},
      {"https://a.tiles.example.org/12/../../1282.png?lang=ru", true, false},
      {"https://tiles.example.org/12/2474/1282.png?key=1", true, false},
      {"waybook-tiles:///home/u/%D0%BC%D0%BE%D0%B8%20%D1%82%D0%B0%D0%B9%D0%BB%D1%8B/9/1/2.png",
       true, true},
      {"file:///home/u/%D0%BC%D0%BE%D0%B8%20%D1%82%D0%B0%D0%B9%D0%BB%D1%8B/9/1/2.png", true, true},
      {"waybook-tiles:///home/u/secret.png", true, false},
      {"waybook-tiles:///etc/passwd", true, false},
      {"file:///etc/passwd", false, false},
      {"http://127.0.0.1:8080/beacon.png", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter.Allows(QUrl(QString::fromUtf8(c.url)), c.image), c.allowed) << c.url;
  }
}

// The scheme alone is replaced, so the path and its keys stay as they were, and a web template
// comes back unchanged. The new form is one that the filter accepts for a local folder.
TEST(MapTiles, ALocalFoldersTemplateGoesByThePagesScheme) {
  EXPECT_EQ(PageTileTemplate("file:///srv/tiles/{z}/{x}/{y}.png"),
            "waybook-tiles:///srv/tiles/{z}/{x}/{y}.png");
  EXPECT_EQ(PageTileTemplate("https://tile.openstreetmap.org/{z}/{x}/{y}.png"),
            "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
}

TEST(MapTiles, TheAttributionIsTextWithOnlyWebLinksKept) {
  struct Case {
    const char* attribution;
    const char* html;
  };
  // A link is kept only in its plain form: an http or https href as its one attribute, and no tags
  // inside. It is then written anew with double quotes, target and rel. A link with onclick or
  // with bold text inside is escaped whole. Of the entities, number 169, decimal or as hexadecimal
  // A9, gives the bytes C2 A9, while number 0 and an unknown name stay as text with their
  // ampersand escaped.
  const Case cases[] = {
      {"&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors",
       "\xC2\xA9 <a href=\"https://www.openstreetmap.org/copyright\" target=\"_blank\" "
       "rel=\"noopener noreferrer\">OpenStreetMap</a> contributors"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"<a href=\"javascript:alert(1)\">x</a>",
       "&lt;a href=&quot;javascript:alert(1)&quot;&gt;x&lt;/a&gt;"},
      {"<a href=\"file:///home/u/x.desktop\">Click</a>",
       "&lt;a href=&quot;file:///home/u/x.desktop&quot;&gt;Click&lt;/a&gt;"},
      {"<a href='http://t.example.org/?a=1&amp;b=2' onclick=\"x()\">T</a>",
       "&lt;a href='http://t.example.org/?a=1&amp;b=2' onclick=&quot;x()&quot;&gt;T&lt;/a&gt;"},
      {"<A HREF='http://t.example.org/?a=1&amp;b=2'>T &amp; U</A>",
       "<a href=\"http://t.example.org/?a=1&amp;b=2\" target=\"_blank\" "
       "rel=\"noopener noreferrer\">T &amp; U</a>"},
      {"<a href=\"https://x.example.org/\"><b>bold</b></a>",
       "&lt;a href=&quot;https://x.example.org/&quot;&gt;&lt;b&gt;bold&lt;/b&gt;&lt;/a&gt;"},
      {"&lt;script&gt; &#169; &#xA9; &bogus; &#0;",
       "&lt;script&gt; \xC2\xA9 \xC2\xA9 &amp;bogus; "
       "&amp;#0;"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributionHtml(QString::fromUtf8(c.attribution)).toStdString(), c.html)
        << c.attribution;
  }
}

// The attribution comes from where the tile URL came from: the
// environment's never goes with the file's URL, nor the file's with the
// environment's.
TEST(MapTiles, TheAttributionComesWithTheTileUrlFromOnePlace) {
  struct Case {
    const char* label;
    // A null pointer leaves the variable unset. The file's two keys are written in each case, an
    // empty text giving a key with nothing after the equals sign.
    const char* envUrl;
    const char* envAttribution;
    const char* fileUrl;
    const char* fileAttribution;
    const char* url;
    const char* attribution;
  };
  const Case cases[] = {
      {"both in both", "https://e.example.org/{z}/{x}/{y}.png", "E",
       "https://f.example.org/{z}/{x}/{y}.png", "F", "https://e.example.org/{z}/{x}/{y}.png", "E"},
      {"URL from the environment, attribution in the file", "https://e.example.org/{z}/{x}/{y}.png",
       nullptr, "", "F", "https://e.example.org/{z}/{x}/{y}.png", ""},
      {"URL from the file, attribution in the environment", nullptr, "E",
       "https://f.example.org/{z}/{x}/{y}.png", "", "https://f.example.org/{z}/{x}/{y}.png", ""},
      {"URL and attribution from the file", nullptr, "E", "https://f.example.org/{z}/{x}/{y}.png",
       "F", "https://f.example.org/{z}/{x}/{y}.png", "F"},
  };
  // Kept to be put back at the end; a null array means the variable was not set, and it is then
  // unset again.
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  for (const Case& c : cases) {
    // Each case has a directory of its own, removed at the end of the iteration, so that no case
    // reads the ini file of another.
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath("waybook"));
    QFile ini(config.filePath("waybook/waybook.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray("[map]\ntileUrl=") + c.fileUrl + "\ntileAttribution=" + c.fileAttribution +
              "\n");
    // Closing writes out what is still buffered; the settings are read from the file by its path a
    // few lines below.
    ini.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Both variables are handled in each case because a value would otherwise live on into the
    // next: the first case sets the attribution to E and the second needs it gone.
    for (const auto& [name, value] : {std::pair{"WAYBOOK_TILE_URL", c.envUrl},
                                      std::pair{"WAYBOOK_TILE_ATTRIBUTION", c.envAttribution}}) {
      if (value == nullptr) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
    // Called only when the file and the variables are in place, since these are its inputs.
    const TMapSettings settings = DesignedMapSettings();
    // Stops the test before tiles[0] is read from an empty list.
    ASSERT_EQ(settings.tiles.size(), 1u);
    EXPECT_EQ(settings.tiles[0].urlTemplate.toStdString(), c.url) << c.label;
    EXPECT_EQ(settings.tiles[0].attribution.toStdString(), c.attribution) << c.label;
  }
  qunsetenv("WAYBOOK_TILE_URL");
  qunsetenv("WAYBOOK_TILE_ATTRIBUTION");
  if (savedConfig.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", savedConfig);
  }
}

// Each call of the page with what it may send, then with what it may not:
// only the first gives a signal.
TEST(MapBridge, CallsOutsideTheMapsRangeAreIgnored) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  MapBridge bridge;
  struct Case {
    const char* label;
    // A closure, so that the call is made in the loop, after the spies are connected.
    std::function<void()> call;
    bool signalled;
  };
  // One character over the limit. The closures hold this text and the bridge by reference, so both
  // are declared before the table and outlive it.
  const QString longList(kMapMaxPointsText + 1, u' ');
  // The arguments of viewChanged run west, south, east, north, zoom, width, height. Longitudes may
  // go round the globe, as -540 to 540 or 397.6, which is 37.6 plus 360, but latitudes may not
  // pass the pole. Ids and versions arrive as doubles, so fractions, NaN and values no int can
  // hold are possible and must give no signal.
  const Case cases[] = {
      {"view", [&] { bridge.viewChanged(37.5, 55.6, 37.7, 55.8, 12, 400, 300); }, true},
      {"view of several worlds", [&] { bridge.viewChanged(-540, -85, 540, 85, 0, 4000, 900); },
       true},
      {"view with no width", [&] { bridge.viewChanged(37.5, 55.6, 37.7, 55.8, 12, 0, 300); },
       false},
      {"view turned over", [&] { bridge.viewChanged(37.7, 55.6, 37.5, 55.8, 12, 400, 300); },
       false},
      {"view beyond the pole", [&] { bridge.viewChanged(37.5, 55.6, 37.7, 95, 12, 400, 300); },
       false},
      {"view at zoom 99", [&] { bridge.viewChanged(37.5, 55.6, 37.7, 55.8, 99, 400, 300); }, false},
      {"view with NaN", [&] { bridge.viewChanged(kNaN, 55.6, 37.7, 55.8, 12, 400, 300); }, false},
      {"click", [&] { bridge.markClicked(17); }, true},
      {"click of a fraction", [&] { bridge.markClicked(1.5); }, false},
      {"click of 1e300", [&] { bridge.markClicked(1e300); }, false},
      {"click of infinity", [&] { bridge.markClicked(kInf); }, false},
      {"move", [&] { bridge.pointMoved(17, 55.7, 37.6, 3, 1); }, true},
      {"move a turn away", [&] { bridge.pointMoved(17, 55.7, 397.6, 3, 1); }, true},
      {"move to latitude 91", [&] { bridge.pointMoved(17, 91, 37.6, 3, 1); }, false},
      {"move to NaN", [&] { bridge.pointMoved(17, kNaN, 37.6, 3, 1); }, false},
      {"move to 1e308", [&] { bridge.pointMoved(17, 55.7, 1e308, 3, 1); }, false},
      {"move of a negative version", [&] { bridge.pointMoved(17, 55.7, 37.6, -3, 1); }, false},
      {"move of a fractional id", [&] { bridge.pointMoved(17.5, 55.7, 37.6, 3, 1); }, false},
      {"vertices", [&] { bridge.verticesEdited(17, "[[1,2],[3,4]]", 3, 1); }, true},
      {"vertices in a text too long", [&] { bridge.verticesEdited(17, longList, 3, 1); }, false},
      {"vertices of version NaN", [&] { bridge.verticesEdited(17, "[]", kNaN, 1); }, false},
      {"placed area", [&] { bridge.markPlaced("a", "[[1,2],[3,4],[5,6]]"); }, true},
      {"placed of no shape", [&] { bridge.markPlaced("x", "[[1,2]]"); }, false},
      {"placed in a text too long", [&] { bridge.markPlaced("l", longList); }, false},
  };
  for (const Case& c : cases) {
    // A spy records only what is emitted while it exists, so the spies are made before the call,
    // and anew for each case so that their counts start at zero.
    QSignalSpy view(&bridge, &MapBridge::ViewChanged);
    QSignalSpy click(&bridge, &MapBridge::MarkClicked);
    QSignalSpy move(&bridge, &MapBridge::PointMoved);
    QSignalSpy vertices(&bridge, &MapBridge::VerticesEdited);
    QSignalSpy placed(&bridge, &MapBridge::MarkPlaced);
    c.call();
    // The sum over all five signals has to be exactly one for a good call, so a call that gives a
    // second signal fails as well.
    const int emitted =
        int(view.count() + click.count() + move.count() + vertices.count() + placed.count());
    EXPECT_EQ(emitted, c.signalled ? 1 : 0) << c.label;
  }
}

}  // namespace
}  // namespace waybook
