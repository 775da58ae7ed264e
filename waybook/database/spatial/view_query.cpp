// The answer to a map view: the marks that meet it, clustered on a grid of
// the zoom's pixels that is fixed to the world, with single marks up to the
// cap.
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <bit>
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

// Deeper zooms than any map offers would leave the fixed-point coordinates
// (2^32 to the world) coarser than a pixel.
constexpr int kMaxZoom = 22;
// Longitudes farther out than this are no view a map reports.
constexpr double kFarthestLongitude = 1e9;

// A part of the world's one copy that the view shows, and by how many
// worlds its marks move to stand where the view shows them: a view across
// the antimeridian or wider than the world has two.
struct Frame {
  FixedBox range;
  double shift = 0;       // in worlds
  double pixelShift = 0;  // the same in pixels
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
        pixelsPerUnit_(worldPixels_ * 0x1p-32),
        cellPixels_(std::max(1, request.cellPixels)),
        perCell_(1 / cellPixels_),
        clustering_(request.zoom < request.noClusterZoom) {
    // A side of at least this many fixed-point units is larger than a cell.
    const double large = std::ceil(cellPixels_ / pixelsPerUnit_);
    largeUnits_ = large > 0xFFFFFFFFu ? 0x100000000ull : std::uint64_t(large);
  }

  ViewAnswer Run();

 private:
  bool makeFrames();
  void showCategories();
  void collectPages(const std::vector<std::uint32_t>& pages);
  bool takePage(std::uint32_t page);
  std::vector<std::uint32_t> pagesByScan() const;
  std::vector<std::uint32_t> pagesByTree() const;
  bool coversMost() const;
  void take(std::uint32_t entry, std::uint8_t frame);
  void applyCap();
  void findAlone();
  void takeAlone();
  void answerClusters(ViewAnswer& answer);
  void answerMarks(ViewAnswer& answer);
  ViewCluster clusterOf(const CellMembers& members) const;
  std::int64_t cellIndex(double pixels) const {
    const double cells = pixels * perCell_;
    const auto index = std::int64_t(cells);
    return double(index) > cells ? index - 1 : index;
  }

  spatial::MarkStore& index_;
  const ViewRequest& request_;
  int zoom_;
  double worldPixels_;
  double pixelsPerUnit_;  // pixels of a fixed-point unit
  double cellPixels_;
  double perCell_;  // 1 / cellPixels_
  std::uint64_t largeUnits_;
  bool clustering_;
  std::vector<Frame> frames_;
  std::vector<char> shown_;  // by category slot
  std::optional<CellGrid> cells_;
  std::optional<CellGrid> spilled_;  // marks the cap took from the singles
  std::vector<Single> singles_;
  // The entry of the mark given singly whatever happens, or kNoEntry.
  static constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
  std::uint32_t alone_ = kNoEntry;
};

bool ViewQuery::makeFrames() {
  double west = request_.west, east = request_.east;
  const double north = std::max(request_.north, request_.south);
  const double south = std::min(request_.north, request_.south);
  if (!(std::abs(west) <= kFarthestLongitude) || !(std::abs(east) <= kFarthestLongitude) ||
      !std::isfinite(north) || !std::isfinite(south)) {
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
  for (Frame& frame : frames_) frame.pixelShift = frame.shift * worldPixels_;
  // The grid covers the view and a cell more on each side, where the
  // centres of small marks that meet the view may lie.
  const std::int64_t left = cellIndex(uw * worldPixels_) - 1;
  const std::int64_t right = cellIndex((uw + std::min(width, 1.0)) * worldPixels_) + 1;
  const std::int64_t top = cellIndex(spatial::FromFixed(y0) * worldPixels_) - 1;
  const std::int64_t bottom = cellIndex(spatial::FromFixed(y1) * worldPixels_) + 1;
  cells_.emplace(left, top, right, bottom);
  spilled_.emplace(left, top, right, bottom);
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
  const std::uint32_t width = box.x1 - box.x0, height = box.y1 - box.y0;
  if (!clustering_ || width >= largeUnits_ || height >= largeUnits_) {
    singles_.push_back({entry, frame, false, double(std::max(width, height)) * pixelsPerUnit_, 0});
    return;
  }
  const double shift = frames_[frame].pixelShift;
  const double x0 = double(box.x0) * pixelsPerUnit_ + shift;
  const double x1 = double(box.x1) * pixelsPerUnit_ + shift;
  const double y0 = double(box.y0) * pixelsPerUnit_;
  const double y1 = double(box.y1) * pixelsPerUnit_;
  cells_->At(cellIndex((x0 + x1) / 2), cellIndex((y0 + y1) / 2)).Add(entry, frame, x0, y0, x1, y1);
}

// A summed page that lies in one frame and one cell, its shown entries all
// of shown categories and smaller than a cell, counts in that cell at once.
bool ViewQuery::takePage(std::uint32_t p) {
  const spatial::Page& page = index_.pages[p];
  if (!clustering_ || !page.summed || page.count < 2 || page.largest >= largeUnits_) return false;
  if (alone_ / spatial::kPageSize == p) return false;
  const FixedBox& box = page.box;
  std::size_t f = 0;
  while (f < frames_.size() && !(frames_[f].range.x0 <= box.x0 && box.x1 <= frames_[f].range.x1 &&
                                 frames_[f].range.y0 <= box.y0 && box.y1 <= frames_[f].range.y1)) {
    ++f;
  }
  if (f == frames_.size()) return false;
  const double shift = frames_[f].pixelShift;
  const double x0 = double(box.x0) * pixelsPerUnit_ + shift;
  const double x1 = double(box.x1) * pixelsPerUnit_ + shift;
  const double y0 = double(box.y0) * pixelsPerUnit_;
  const double y1 = double(box.y1) * pixelsPerUnit_;
  const std::int64_t cx = cellIndex(x0), cy = cellIndex(y0);
  if (cellIndex(x1) != cx || cellIndex(y1) != cy) return false;
  const std::size_t begin = std::size_t(p) * spatial::kPageSize;
  const std::size_t end = std::min(index_.entries.size(), begin + spatial::kPageSize);
  for (std::size_t i = begin; i < end; ++i) {
    const std::uint32_t category = index_.entries[i].category;
    if (category != spatial::kHiddenSlot && !shown_[category]) return false;
  }
  CellMembers& cell = cells_->At(cx, cy);
  if (cell.count == 0) {
    cell.first = std::uint32_t(begin);
    cell.firstFrame = std::uint8_t(f);
  }
  cell.count += page.count;
  cell.sumX += double(page.sumX) * pixelsPerUnit_ + page.count * shift;
  cell.sumY += double(page.sumY) * pixelsPerUnit_;
  cell.minX = std::min(cell.minX, x0);
  cell.minY = std::min(cell.minY, y0);
  cell.maxX = std::max(cell.maxX, x1);
  cell.maxY = std::max(cell.maxY, y1);
  return true;
}

// The entries of the pages that meet the view, each in the first frame it
// meets; the pages in their order, so that the entries are read in a row.
void ViewQuery::collectPages(const std::vector<std::uint32_t>& pages) {
  const Entry* entries = index_.entries.data();
  const std::size_t count = index_.entries.size();
  const char* shown = shown_.data();
  const Frame* frames = frames_.data();
  const std::size_t frameCount = frames_.size();
  for (const std::uint32_t page : pages) {
    if (takePage(page)) continue;
    const std::size_t end = std::min<std::size_t>(count, (page + 1) * spatial::kPageSize);
    for (std::size_t i = page * spatial::kPageSize; i < end; ++i) {
      const Entry& e = entries[i];
      if (!shown[e.category] || i == alone_) continue;
      for (std::size_t f = 0; f < frameCount; ++f) {
        if (e.box.Meets(frames[f].range)) {
          take(std::uint32_t(i), std::uint8_t(f));
          break;
        }
      }
    }
  }
}

std::vector<std::uint32_t> ViewQuery::pagesByScan() const {
  std::vector<std::uint32_t> pages;
  for (std::uint32_t p = 0; p < index_.pages.size(); ++p) {
    for (const Frame& frame : frames_) {
      if (!index_.pages[p].box.Empty() && index_.pages[p].box.Meets(frame.range)) {
        pages.push_back(p);
        break;
      }
    }
  }
  return pages;
}

std::vector<std::uint32_t> ViewQuery::pagesByTree() const {
  std::vector<std::uint64_t> met((index_.pages.size() + 63) / 64, 0);
  for (const Frame& frame : frames_) {
    index_.tree.query(spatial::bgi::intersects(spatial::TreeBoxOf(frame.range)),
                      boost::make_function_output_iterator([&](const spatial::TreeValue& v) {
                        met[v.second / 64] |= std::uint64_t(1) << (v.second % 64);
                      }));
  }
  std::vector<std::uint32_t> pages;
  for (std::size_t word = 0; word < met.size(); ++word) {
    for (std::uint64_t bits = met[word]; bits != 0; bits &= bits - 1) {
      pages.push_back(std::uint32_t(word * 64 + std::size_t(std::countr_zero(bits))));
    }
  }
  return pages;
}

// A view that covers most of the marks' extent reads every page's box
// rather than asking the tree for most of them.
bool ViewQuery::coversMost() const {
  const FixedBox& extent = index_.extent;
  if (extent.Empty()) return false;
  const auto area = [](const FixedBox& b) {
    return (double(b.x1 - b.x0) + 1) * (double(b.y1 - b.y0) + 1);
  };
  double covered = 0;
  for (const Frame& frame : frames_) {
    const FixedBox& r = frame.range;
    if (!r.Meets(extent)) continue;
    covered += area({std::max(r.x0, extent.x0), std::max(r.y0, extent.y0),
                     std::min(r.x1, extent.x1), std::min(r.y1, extent.y1)});
  }
  return covered * 2 >= area(extent);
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
    const double shift = frames_[it->frame].pixelShift;
    const double x0 = double(box.x0) * pixelsPerUnit_ + shift;
    const double x1 = double(box.x1) * pixelsPerUnit_ + shift;
    const double y0 = double(box.y0) * pixelsPerUnit_;
    const double y1 = double(box.y1) * pixelsPerUnit_;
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
    // A point no map can show (an 80-bit value beyond a double) would stop
    // the page drawing the view: such a mark is left out.
    if (points.empty() || !AllFinite(points)) continue;
    ViewMark mark;
    mark.id = record.Int(f.id);
    mark.bookmark = index_.rows[single.entry];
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

void ViewQuery::findAlone() {
  if (!request_.alone) return;
  const std::uint32_t entry = index_.ids.Find(*request_.alone);
  if (entry == spatial::IdSlots::kNone || index_.entries[entry].category == spatial::kHiddenSlot) {
    return;
  }
  alone_ = entry;
}

// The mark given singly, in the first frame it meets, beyond the cap.
void ViewQuery::takeAlone() {
  if (alone_ == kNoEntry) return;
  const FixedBox& box = index_.entries[alone_].box;
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    if (box.Meets(frames_[f].range)) {
      singles_.push_back({alone_, std::uint8_t(f), false, 0, 0});
      return;
    }
  }
}

ViewAnswer ViewQuery::Run() {
  ViewAnswer answer;
  if (!index_.fields || !makeFrames()) return answer;
  showCategories();
  findAlone();
  const bool scan = index_.method == MarkIndex::QueryMethod::Scan ||
                    (index_.method == MarkIndex::QueryMethod::Automatic && coversMost());
  collectPages(scan ? pagesByScan() : pagesByTree());
  applyCap();
  takeAlone();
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
