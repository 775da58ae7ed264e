// Questions about many marks at once that the map asks of the index
// without drawing them: the bounds of a category's or a selection's marks
// (to fit the view to them), and the marks that lie inside a rectangle.
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <bit>
#include <cmath>

#include "database/spatial/mark_index_impl.h"

namespace waybook {

using spatial::Entry;
using spatial::FixedBox;

namespace {

// Longitudes farther out than this are no area a map reports.
constexpr double kFarthestLongitude = 1e9;

void Grow(FixedBox& into, const FixedBox& box) {
  if (into.Empty()) {
    into = box;
    return;
  }
  into = {std::min(into.x0, box.x0), std::min(into.y0, box.y0), std::max(into.x1, box.x1),
          std::max(into.y1, box.y1)};
}

bool Holds(const FixedBox& outer, const FixedBox& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

std::optional<GeoBounds> DegreesOf(const FixedBox& box) {
  if (box.Empty()) return std::nullopt;
  return GeoBounds{spatial::LatitudeOf(spatial::FromFixed(box.y1)),
                   spatial::LongitudeOf(spatial::FromFixed(box.x0)),
                   spatial::LatitudeOf(spatial::FromFixed(box.y0)),
                   spatial::LongitudeOf(spatial::FromFixed(box.x1))};
}

// Whether an entry's category slot is one of the categories' (by slot).
std::vector<char> ShownSlots(const spatial::MarkStore& store,
                             const std::vector<std::int64_t>& categories) {
  std::vector<char> shown(store.categorySlots.size() + 1, 0);
  for (const std::int64_t category : categories) {
    const auto it = store.categorySlots.find(category);
    if (it != store.categorySlots.end()) shown[it->second] = 1;
  }
  return shown;
}

// The parts of the world's one copy that the area covers: one, or two
// where it crosses the antimeridian.
std::vector<FixedBox> AreaRanges(const GeoBounds& area) {
  std::vector<FixedBox> ranges;
  const double width = area.east - area.west;
  if (!(std::abs(area.west) <= kFarthestLongitude) ||
      !(std::abs(area.east) <= kFarthestLongitude) || !std::isfinite(area.south) ||
      !std::isfinite(area.north) || width < 0) {
    return ranges;
  }
  if (width >= 360) {
    ranges.push_back(spatial::BoxOfBounds(-180, area.south, 180, area.north));
    return ranges;
  }
  const double west = area.west - 360 * std::floor((area.west + 180) / 360);  // in [-180, 180)
  const double east = west + width;
  if (east <= 180) {
    ranges.push_back(spatial::BoxOfBounds(west, area.south, east, area.north));
  } else {
    ranges.push_back(spatial::BoxOfBounds(west, area.south, 180, area.north));
    ranges.push_back(spatial::BoxOfBounds(-180, area.south, east - 360, area.north));
  }
  return ranges;
}

}  // namespace

// A page whose box lies inside the bounds found so far cannot widen them:
// its entries are not read.
std::optional<GeoBounds> MarkIndex::BoundsOfCategories(
    const std::vector<std::int64_t>& categories) {
  spatial::MarkStore& store = *impl_;
  store.EnsureCurrent();
  const std::vector<char> shown = ShownSlots(store, categories);
  FixedBox bounds;
  const std::size_t count = store.entries.size();
  for (std::size_t p = 0; p < store.pages.size(); ++p) {
    const FixedBox& page = store.pages[p].box;
    if (page.Empty() || (!bounds.Empty() && Holds(bounds, page))) continue;
    const std::size_t end = std::min(count, (p + 1) * spatial::kPageSize);
    for (std::size_t e = p * spatial::kPageSize; e < end; ++e) {
      const Entry& entry = store.entries[e];
      if (entry.category != spatial::kHiddenSlot && shown[entry.category]) Grow(bounds, entry.box);
    }
  }
  return DegreesOf(bounds);
}

std::optional<GeoBounds> MarkIndex::BoundsOfRecords(
    const std::vector<DataTable::Bookmark>& records) {
  spatial::MarkStore& store = *impl_;
  store.EnsureCurrent();
  if (records.empty()) return std::nullopt;
  // The records as a set of bits, looked up for each entry.
  const DataTable::Bookmark last = *std::max_element(records.begin(), records.end());
  std::vector<std::uint64_t> chosen(std::size_t(last) / 64 + 1, 0);
  for (const DataTable::Bookmark b : records) chosen[b / 64] |= std::uint64_t(1) << (b % 64);
  FixedBox bounds;
  for (std::size_t e = 0; e < store.entries.size(); ++e) {
    const DataTable::Bookmark row = store.rows[e];
    if (row == DataTable::kNoBookmark || row > last ||
        store.entries[e].category == spatial::kHiddenSlot)
      continue;
    if ((chosen[row / 64] >> (row % 64)) & 1) Grow(bounds, store.entries[e].box);
  }
  return DegreesOf(bounds);
}

std::vector<DataTable::Bookmark> MarkIndex::MarksWithin(
    const GeoBounds& area, const std::vector<std::int64_t>& categories) {
  spatial::MarkStore& store = *impl_;
  store.EnsureCurrent();
  std::vector<DataTable::Bookmark> found;
  const std::vector<FixedBox> ranges = AreaRanges(area);
  if (ranges.empty() || !store.fields) return found;
  const std::vector<char> shown = ShownSlots(store, categories);
  // The pages that meet the area, each once, in their order.
  std::vector<std::uint64_t> met((store.pages.size() + 63) / 64, 0);
  for (const FixedBox& range : ranges) {
    store.tree.query(spatial::bgi::intersects(spatial::TreeBoxOf(range)),
                     boost::make_function_output_iterator([&](const spatial::TreeValue& v) {
                       met[v.second / 64] |= std::uint64_t(1) << (v.second % 64);
                     }));
  }
  const std::size_t count = store.entries.size();
  for (std::size_t word = 0; word < met.size(); ++word) {
    for (std::uint64_t bits = met[word]; bits != 0; bits &= bits - 1) {
      const std::size_t page = word * 64 + std::size_t(std::countr_zero(bits));
      const std::size_t end = std::min(count, (page + 1) * spatial::kPageSize);
      for (std::size_t e = page * spatial::kPageSize; e < end; ++e) {
        const Entry& entry = store.entries[e];
        if (entry.category == spatial::kHiddenSlot || !shown[entry.category]) continue;
        for (const FixedBox& range : ranges) {
          if (Holds(range, entry.box)) {
            found.push_back(store.rows[e]);
            break;
          }
        }
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace waybook
