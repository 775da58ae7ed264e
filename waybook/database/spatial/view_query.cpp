// The answer to a map view: the marks that meet it, clustered on a grid of
// the zoom's pixels that is fixed to the world, with single marks up to the
// cap.
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <cmath>

#include "database/spatial/cell_grid.h"
#include "database/spatial/mark_index_impl.h"
#include "database/spatial/path_simplify.h"

namespace waybook {

using spatial::CellGrid;
using spatial::CellMembers;
using spatial::Entry;
using spatial::FixedBox;

namespace {

constexpr int kMaxZoom = 22;
// A view estimated to hold more than this share of the marks is scanned
// rather than looked up in the tree.
constexpr std::size_t kScanShare = 8;

// A part of the world's one copy that the view shows, and by how many
// worlds its marks move to stand where the view shows them: a view across
// the antimeridian or wider than the world has two.
struct Frame {
  FixedBox range;
  double shift = 0;  // in worlds
};

// A mark given singly (unless the cap demotes it).
struct Single {
  std::uint32_t entry;
  std::uint8_t frame;
  bool lone;           // the only mark of its cell, else larger than a cell
  double extent;       // its larger side, in pixels
  std::uint32_t cell;  // its cell's slot when lone
};

class ViewQuery {
 public:
  ViewQuery(spatial::MarkStore& index, const ViewRequest& request)
      : index_(index),
        request_(request),
        zoom_(std::clamp(request.zoom, 0, kMaxZoom)),
        worldPixels_(256.0 * std::ldexp(1.0, zoom_)),
        cellPixels_(std::max(1, request.cellPixels)),
        clustering_(request.zoom < request.noClusterZoom) {}

  ViewAnswer Run();

 private:
  bool makeFrames();
  void showCategories();
  void collectByScan();
  void collectByTree();
  void take(std::uint32_t entry, std::uint8_t frame);
  void applyCap();
  void answerClusters(ViewAnswer& answer);
  void answerMarks(ViewAnswer& answer);
  ViewCluster clusterOf(const CellMembers& members) const;
  std::int64_t cellIndex(double pixels) const {
    return std::int64_t(std::floor(pixels / cellPixels_));
  }

  spatial::MarkStore& index_;
  const ViewRequest& request_;
  int zoom_;
  double worldPixels_;
  double cellPixels_;
  bool clustering_;
  std::vector<Frame> frames_;
  std::vector<char> shown_;  // by category slot
  std::optional<CellGrid> cells_;
  std::optional<CellGrid> spilled_;  // marks the cap took from the singles
  std::vector<Single> singles_;
};

bool ViewQuery::makeFrames() {
  double west = request_.west, east = request_.east;
  const double north = std::max(request_.north, request_.south);
  const double south = std::min(request_.north, request_.south);
  if (!std::isfinite(west) || !std::isfinite(east) || !std::isfinite(north) ||
      !std::isfinite(south)) {
    return false;
  }
  if (east < west) east += 360 * std::ceil((west - east) / 360);
  const double uw = (west + 180) / 360;
  const double width = (east - west) / 360;
  const double worlds = std::floor(uw);
  const double from = uw - worlds;  // in [0, 1)
  const std::uint32_t y0 = spatial::ToFixed(spatial::MercatorY(north));
  const std::uint32_t y1 = spatial::ToFixed(spatial::MercatorY(south));
  const std::uint32_t x0 = spatial::ToFixed(from);
  if (width >= 1) {
    frames_.push_back({{x0, y0, 0xFFFFFFFFu, y1}, worlds});
    if (x0 > 0) frames_.push_back({{0, y0, x0 - 1, y1}, worlds + 1});
  } else if (from + width <= 1) {
    frames_.push_back({{x0, y0, spatial::ToFixed(from + width), y1}, worlds});
  } else {
    frames_.push_back({{x0, y0, 0xFFFFFFFFu, y1}, worlds});
    frames_.push_back({{0, y0, spatial::ToFixed(from + width - 1), y1}, worlds + 1});
  }
  // The grid covers the view and a cell more on each side, where the
  // centres of small marks that meet the view may lie.
  const double right = uw + std::min(width, 1.0);
  cells_.emplace(
      cellIndex(uw * worldPixels_) - 1, cellIndex(spatial::FromFixed(y0) * worldPixels_) - 1,
      cellIndex(right * worldPixels_) + 1, cellIndex(spatial::FromFixed(y1) * worldPixels_) + 1);
  spilled_.emplace(
      cellIndex(uw * worldPixels_) - 1, cellIndex(spatial::FromFixed(y0) * worldPixels_) - 1,
      cellIndex(right * worldPixels_) + 1, cellIndex(spatial::FromFixed(y1) * worldPixels_) + 1);
  return true;
}

void ViewQuery::showCategories() {
  shown_.assign(index_.categorySlots.size() + 1, 0);
  for (const std::int64_t category : request_.categories) {
    auto it = index_.categorySlots.find(category);
    if (it != index_.categorySlots.end()) shown_[it->second] = 1;
  }
}

// One mark of the view: given singly when larger than a cell (or when
// nothing is clustered), else counted in its cell.
void ViewQuery::take(std::uint32_t entry, std::uint8_t frame) {
  const FixedBox& box = index_.entries[entry].box;
  const double shift = frames_[frame].shift;
  const double x0 = (spatial::FromFixed(box.x0) + shift) * worldPixels_;
  const double x1 = (spatial::FromFixed(box.x1) + shift) * worldPixels_;
  const double y0 = spatial::FromFixed(box.y0) * worldPixels_;
  const double y1 = spatial::FromFixed(box.y1) * worldPixels_;
  const double extent = std::max(x1 - x0, y1 - y0);
  if (!clustering_ || extent >= cellPixels_) {
    singles_.push_back({entry, frame, false, extent, 0});
    return;
  }
  cells_->At(cellIndex((x0 + x1) / 2), cellIndex((y0 + y1) / 2)).Add(entry, frame, x0, y0, x1, y1);
}

void ViewQuery::collectByScan() {
  const Entry* entries = index_.entries.data();
  const std::size_t count = index_.entries.size();
  const char* shown = shown_.data();
  const Frame* frames = frames_.data();
  const std::size_t frameCount = frames_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& e = entries[i];
    if (!shown[e.category]) continue;
    for (std::size_t f = 0; f < frameCount; ++f) {
      if (e.box.Meets(frames[f].range)) {
        take(std::uint32_t(i), std::uint8_t(f));
        break;
      }
    }
  }
}

void ViewQuery::collectByTree() {
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    const FixedBox range = frames_[f].range;
    auto visit = [&](const spatial::TreeValue& value) {
      const Entry& e = index_.entries[value.second];
      if (!shown_[e.category] || !e.box.Meets(range)) return;
      for (std::size_t earlier = 0; earlier < f; ++earlier) {
        if (e.box.Meets(frames_[earlier].range)) return;
      }
      take(value.second, std::uint8_t(f));
    };
    index_.tree.query(spatial::bgi::intersects(spatial::TreeBoxOf(range)),
                      boost::make_function_output_iterator(visit));
  }
}

// Beyond the cap, the smallest singles go into the clusters of their cells:
// marks larger than a cell are kept before lone ones, larger before smaller.
void ViewQuery::applyCap() {
  auto& cells = cells_->Cells();
  for (std::uint32_t c = 0; c < cells.size(); ++c) {
    if (cells[c].count != 1) continue;
    cells[c].single = true;
    singles_.push_back({cells[c].first, cells[c].firstFrame, true, 0, c});
  }
  if (singles_.size() <= request_.cap) return;
  const auto before = [](const Single& a, const Single& b) {
    if (a.lone != b.lone) return !a.lone;
    if (a.extent != b.extent) return a.extent > b.extent;
    return a.entry < b.entry;
  };
  const auto keep = singles_.begin() + std::ptrdiff_t(request_.cap);
  std::nth_element(singles_.begin(), keep, singles_.end(), before);
  for (auto it = keep; it != singles_.end(); ++it) {
    if (it->lone) {
      cells[it->cell].single = false;
      continue;
    }
    const FixedBox& box = index_.entries[it->entry].box;
    const double shift = frames_[it->frame].shift;
    const double x0 = (spatial::FromFixed(box.x0) + shift) * worldPixels_;
    const double x1 = (spatial::FromFixed(box.x1) + shift) * worldPixels_;
    const double y0 = spatial::FromFixed(box.y0) * worldPixels_;
    const double y1 = spatial::FromFixed(box.y1) * worldPixels_;
    spilled_->At(cellIndex((x0 + x1) / 2), cellIndex((y0 + y1) / 2))
        .Add(it->entry, it->frame, x0, y0, x1, y1);
  }
  singles_.erase(keep, singles_.end());
}

ViewCluster ViewQuery::clusterOf(const CellMembers& m) const {
  ViewCluster cluster;
  cluster.count = m.count;
  cluster.centre.lon = spatial::LongitudeOf(m.sumX / m.count / worldPixels_);
  cluster.centre.lat = spatial::LatitudeOf(m.sumY / m.count / worldPixels_);
  cluster.west = spatial::LongitudeOf(m.minX / worldPixels_);
  cluster.east = spatial::LongitudeOf(m.maxX / worldPixels_);
  cluster.north = spatial::LatitudeOf(m.minY / worldPixels_);
  cluster.south = spatial::LatitudeOf(m.maxY / worldPixels_);
  return cluster;
}

void ViewQuery::answerClusters(ViewAnswer& answer) {
  for (CellMembers& members : cells_->Cells()) {
    // A single's cell gives the marks the cap spilled there a cluster of
    // their own, below.
    if (members.single) continue;
    CellMembers* spill = spilled_->Find(members.cx, members.cy);
    CellMembers all = members;
    if (spill != nullptr) {
      all.Merge(*spill);
      spill->merged = true;
    }
    answer.clusters.push_back(clusterOf(all));
  }
  for (const CellMembers& spill : spilled_->Cells()) {
    if (!spill.merged) answer.clusters.push_back(clusterOf(spill));
  }
  std::sort(answer.clusters.begin(), answer.clusters.end(),
            [](const ViewCluster& a, const ViewCluster& b) {
              return a.centre.lat != b.centre.lat ? a.centre.lat > b.centre.lat
                                                  : a.centre.lon < b.centre.lon;
            });
}

void ViewQuery::answerMarks(ViewAnswer& answer) {
  const spatial::MarkFields& f = *index_.fields;
  TArrayExtended points;
  std::vector<spatial::Pixel> pixels;
  answer.marks.reserve(singles_.size());
  for (const Single& single : singles_) {
    const Record& record = index_.table.RecordAt(index_.rows[single.entry]);
    DecodeMarkPoints(record.IsNull(f.lonlatarr) ? std::string_view() : record.Raw(f.lonlatarr),
                     points);
    if (points.empty()) continue;
    ViewMark mark;
    mark.id = record.Int(f.id);
    mark.shape = MarkShape(points);
    mark.name = record.Raw(f.name);
    if (!record.IsNull(f.picname)) mark.picname = record.Raw(f.picname);
    const double shift = 360 * frames_[single.frame].shift;
    if (mark.shape == TMarkShape::msPoint) {
      mark.points.push_back({points[0].Lat, points[0].Lon + shift});
    } else {
      pixels.clear();
      for (const TMarkPoint& p : points) {
        pixels.push_back(
            {spatial::MercatorX(p.Lon) * worldPixels_, spatial::MercatorY(p.Lat) * worldPixels_});
      }
      const auto kept =
          spatial::SimplifiedIndices(pixels, 1.0, mark.shape == TMarkShape::msPolygon);
      mark.points.reserve(kept.size());
      for (const std::uint32_t i : kept)
        mark.points.push_back({points[i].Lat, points[i].Lon + shift});
    }
    answer.marks.push_back(std::move(mark));
  }
  std::sort(answer.marks.begin(), answer.marks.end(),
            [](const ViewMark& a, const ViewMark& b) { return a.id < b.id; });
}

ViewAnswer ViewQuery::Run() {
  ViewAnswer answer;
  if (!index_.fields || !makeFrames()) return answer;
  showCategories();
  bool scan = index_.method == MarkIndex::QueryMethod::Scan;
  if (index_.method == MarkIndex::QueryMethod::Automatic) {
    std::size_t estimate = 0;
    for (const Frame& frame : frames_) estimate += index_.density.Estimate(frame.range);
    scan = estimate * kScanShare > index_.tree.size();
  }
  if (scan) {
    collectByScan();
  } else {
    collectByTree();
  }
  applyCap();
  answerClusters(answer);
  answerMarks(answer);
  return answer;
}

}  // namespace

ViewAnswer spatial::AnswerView(MarkStore& store, const ViewRequest& request) {
  store.EnsureCurrent();
  return ViewQuery(store, request).Run();
}

}  // namespace waybook
