#pragma once
// The inside of MarkIndex, shared by the files that build it, keep it up
// to date and answer views.
//
// Every current mark has an entry: its box and the slot of its category,
// 20 bytes, in one array that a wide view scans from end to end; its
// record's bookmark in a parallel array. Marks with points are also in an
// R-tree of their boxes (in floats, rounded outwards) for the narrow views.
// Entries of deleted marks are reused.

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "database/spatial/density_grid.h"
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
using TreeValue = std::pair<TreeBox, std::uint32_t>;  // an entry
inline constexpr std::size_t kTreeNodeSize = 16;
using Tree = bgi::rtree<TreeValue, bgi::quadratic<kTreeNodeSize>>;

// A box in the tree's coordinates that holds the fixed-point one.
TreeBox TreeBoxOf(const FixedBox& box);

struct Entry {
  FixedBox box;  // empty for a mark without points
  // The category's slot; kHiddenSlot for a mark the tree does not hold.
  std::uint32_t category = 0;
};
inline constexpr std::uint32_t kHiddenSlot = 0;

// What MarkIndex holds, and how it follows the table.
struct MarkStore {
  explicit MarkStore(DataTable& marks);

  // Builds anew when the table has new data or a change could not be followed.
  void EnsureCurrent();
  void Build();
  void Follow(const RecordChange& change);
  std::uint32_t CategorySlot(std::int64_t category);
  // Gives the entry the record's box and category.
  void Place(std::uint32_t entry, const Record& record);
  std::uint32_t NewEntry();
  void FreeEntry(std::uint32_t entry);
  std::size_t MemoryBytes() const;

  DataTable& table;
  ChangeObserverHandle observing;
  std::uint64_t generation = 0;
  bool stale = true;
  MarkIndex::QueryMethod method = MarkIndex::QueryMethod::Automatic;

  std::optional<MarkFields> fields;
  std::vector<Entry> entries;
  std::vector<DataTable::Bookmark> rows;  // kNoBookmark: a free entry
  std::vector<std::uint32_t> freeEntries;
  IdSlots ids;
  std::unordered_map<std::int64_t, std::uint32_t> categorySlots;  // slot 0 is kHiddenSlot
  std::pair<std::int64_t, std::uint32_t> lastCategory{0, kHiddenSlot};
  Tree tree;
  DensityGrid density;
};

// The answer to a view (view_query.cpp).
ViewAnswer AnswerView(MarkStore& store, const ViewRequest& request);

}  // namespace spatial

struct MarkIndex::Impl : spatial::MarkStore {
  using MarkStore::MarkStore;
};

}  // namespace waybook
