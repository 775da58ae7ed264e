#pragma once
// A spatial index of every mark of the marks table, whatever category is
// current: the bounds of each mark in Web Mercator coordinates, kept up to
// date with every change the table reports, and the answer to a map view:
// single marks where they stand apart, clusters with their counts where
// they crowd.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/project/mark_geometry.h"
#include "database/table/data_table.h"

namespace waybook {

struct GeoPoint {
  double lat = 0;
  double lon = 0;
  bool operator==(const GeoPoint&) const = default;
};

// What a map shows: the view's bounds in degrees (as the map reports them;
// longitudes may pass +-180 where the world repeats), its zoom (0 shows the
// world in 256 pixels), and which marks.
struct ViewRequest {
  double west = -180;
  double south = -85;
  double east = 180;
  double north = 85;
  int zoom = 3;
  // Points closer than a cell's side (pixels at the zoom) are clustered.
  int cellPixels = 60;
  // At most this many single marks; the rest are counted in clusters.
  std::size_t cap = 5000;
  // From this zoom on nothing is clustered (up to the cap).
  int noClusterZoom = 18;
  // The ids of the categories whose marks are shown.
  std::vector<std::int64_t> categories;
  // A mark given singly whenever it meets the view, whatever its category,
  // the clusters and the cap (the current mark); never counted in a cluster.
  std::optional<std::int64_t> alone;

  // The view with these bounds and zoom, the rest as above.
  static ViewRequest Of(double west, double south, double east, double north, int zoom) {
    ViewRequest request;
    request.west = west;
    request.south = south;
    request.east = east;
    request.north = north;
    request.zoom = zoom;
    return request;
  }
};

struct ViewMark {
  std::int64_t id = 0;
  // The record's current version: it changes whenever the mark does.
  DataTable::Bookmark bookmark = DataTable::kNoBookmark;
  TMarkShape shape = TMarkShape::msNone;
  // The point; a path's or area's vertices simplified for the zoom (an
  // area's closing point included).
  std::vector<GeoPoint> points;
  std::string name;     // table text (Windows-1251)
  std::string picname;  // table text (Windows-1251)
};

struct ViewCluster {
  std::int64_t count = 0;
  GeoPoint centre;                                  // the mean of its marks' centres
  double west = 0, south = 0, east = 0, north = 0;  // its marks' bounds
};

// Bounds in degrees; west <= east within -180..180 (marks are not taken
// as crossing the antimeridian), south <= north.
struct GeoBounds {
  double south = 0;
  double west = 0;
  double north = 0;
  double east = 0;
  bool operator==(const GeoBounds&) const = default;
};

// Positions are given where the view shows them: a view across +-180 (or
// wider than the world) gets its marks' longitudes moved by whole turns
// into [west, west + 360). Marks come in the order of their ids, clusters
// from north to south. A cluster of one is a mark the cap kept from being
// given singly.
struct ViewAnswer {
  std::vector<ViewMark> marks;
  std::vector<ViewCluster> clusters;
};

// The answer as JSON text (UTF-8):
//   {"marks":[{"id":7,"v":12,"k":"p"|"l"|"a","n":"name","i":3,"p":[[lat,lon],...]},...],
//    "clusters":[{"c":120,"lat":..,"lon":..,"b":[south,west,north,east]},...]}
// "v" is the bookmark; "i" is `iconIndex(picname)`, left out when it gives -1.
void AppendViewJson(std::string& out, const ViewAnswer& answer,
                    const std::function<int(std::string_view picname)>& iconIndex);

// The letter the page knows a shape by: 'p' a point, 'l' a path, 'a' an area.
char ShapeLetter(TMarkShape shape);
// Appends the points as the page reads them: [[lat,lon],...].
void AppendJsonPoints(std::string& out, const std::vector<GeoPoint>& points);

class MarkIndex {
 public:
  // Builds the index of the table's current records and follows its changes
  // until destroyed. The table must outlive the index.
  explicit MarkIndex(DataTable& marks);
  ~MarkIndex();
  MarkIndex(const MarkIndex&) = delete;
  MarkIndex& operator=(const MarkIndex&) = delete;

  // Builds the index anew when the table was given new data (opened,
  // merged, renumbered) since it was last built. Query does it too.
  void Refresh();
  ViewAnswer Query(const ViewRequest& request);

  // The marks with points (those a view may show).
  std::size_t Size() const;
  // Bytes the index holds.
  std::size_t MemoryBytes() const;
  // The current record of the mark (with or without points), or kNoBookmark.
  DataTable::Bookmark BookmarkOf(std::int64_t id);

  // The bounds of the marks of these categories; nothing when none of them
  // has points.
  std::optional<GeoBounds> BoundsOfCategories(const std::vector<std::int64_t>& categories);
  // The bounds of the marks of these records (current versions); nothing
  // when none of them has points.
  std::optional<GeoBounds> BoundsOfRecords(const std::vector<DataTable::Bookmark>& records);
  // The current records of the marks of these categories that lie wholly
  // inside the area, in storage order. The area's longitudes may pass
  // +-180 where the map repeats the world (west <= east).
  std::vector<DataTable::Bookmark> MarksWithin(const GeoBounds& area,
                                               const std::vector<std::int64_t>& categories);

  // How Query finds a view's marks: through the R-tree when the view holds
  // few of them, by a scan of every mark when it holds many; or always one
  // way, for measuring.
  enum class QueryMethod { Automatic, Tree, Scan };
  void SetQueryMethod(QueryMethod method);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace waybook
