#pragma once
// The inside of MarkIndex, shared by the files that build it, keep it up
// to date and answer views.
//
// Every current mark has an entry: its box and the slot of its category,
// 20 bytes, in one array ordered along the Hilbert curve when built, so
// that a page of kPageSize consecutive entries holds neighbours on the map.
// An R-tree holds the box of each page; a view walks the pages the tree
// gives it, and the entries of each page in a row. A mark that changes
// stays in its entry when its new box lies in its page's box, else its
// entry is hidden and it takes a new one at the end; a deleted mark's entry
// is hidden. New data builds everything anew.

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "database/spatial/id_slots.h"
#include "database/spatial/mark_bounds.h"
#include "database/spatial/mark_index.h"
#include "database/spatial/web_mercator.h"

namespace waybook {
namespace spatial {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using TreePoint = bg::model::point<float, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
using TreeValue = std::pair<TreeBox, std::uint32_t>;  // a page
inline constexpr std::size_t kTreeNodeSize = 16;
using Tree = bgi::rtree<TreeValue, bgi::quadratic<kTreeNodeSize>>;

// A box in the tree's coordinates that holds the fixed-point one.
TreeBox TreeBoxOf(const FixedBox& box);

inline constexpr std::uint32_t kPageSize = 32;

struct Entry {
  FixedBox box;  // empty for a mark without points
  // The category's slot; kHiddenSlot for an entry no view shows (a mark
  // without points, a deleted or moved one).
  std::uint32_t category = 0;
};
inline constexpr std::uint32_t kHiddenSlot = 0;

// A page of entries. As built, it also sums up its shown entries, so that a
// view may count a page that lies in one cluster's cell at once; a change
// of any of its entries ends that.
struct Page {
  FixedBox box;  // holds the boxes of its entries
  bool summed = true;
  std::uint32_t count = 0;           // shown entries
  std::uint32_t largest = 0;         // the longest side of their boxes
  std::uint64_t sumX = 0, sumY = 0;  // of their boxes' centres (CentreOf)
};

inline std::uint32_t CentreOf(std::uint32_t low, std::uint32_t high) {
  return (low >> 1) + (high >> 1);
}

// What MarkIndex holds, and how it follows the table.
struct MarkStore {
  explicit MarkStore(DataTable& marks);

  // Builds anew when the table has new data or a change could not be followed.
  void EnsureCurrent();
  void Build();
  void Follow(const RecordChange& change);
  std::uint32_t CategorySlot(std::int64_t category);
  // A new entry at the end for the record, its page's box grown to hold it.
  std::uint32_t Append(const Record& record, DataTable::Bookmark row, const FixedBox& box);
  void Hide(std::uint32_t entry);
  // The page's box grown to hold the box; the page no longer summed.
  void GrowPage(std::uint32_t page, const FixedBox& box);
  std::size_t MemoryBytes() const;

  DataTable& table;
  ChangeObserverHandle observing;
  std::uint64_t generation = 0;
  bool stale = true;
  MarkIndex::QueryMethod method = MarkIndex::QueryMethod::Automatic;

  std::optional<MarkFields> fields;
  std::vector<Entry> entries;
  std::vector<DataTable::Bookmark> rows;  // kNoBookmark: a hidden entry of no mark
  std::vector<Page> pages;
  FixedBox extent;        // holds every page's box
  std::size_t shown = 0;  // entries not hidden
  IdSlots ids;
  std::unordered_map<std::int64_t, std::uint32_t> categorySlots;  // slot 0 is kHiddenSlot
  std::pair<std::int64_t, std::uint32_t> lastCategory{0, kHiddenSlot};
  Tree tree;
};

// The answer to a view (view_query.cpp).
ViewAnswer AnswerView(MarkStore& store, const ViewRequest& request);

}  // namespace spatial

struct MarkIndex::Impl : spatial::MarkStore {
  using MarkStore::MarkStore;
};

}  // namespace waybook
