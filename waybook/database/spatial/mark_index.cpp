/*
 * Builds the store behind MarkIndex and keeps it in step with the marks table. Build scans the
 * records, sorts them with SpatialOrder, cuts the sorted entries into pages and packs the page
 * boxes into the R-tree. Follow, subscribed in the constructor, then edits, moves or hides single
 * entries, and sets `stale` when a change does not fit. EnsureCurrent turns `stale` or a new data
 * generation into a rebuild, after which earlier entry numbers mean nothing. `ids` leads from a
 * mark's id to its entry, `rows` from the entry to its record, and entry / kPageSize to its page.
 */
#include "database/spatial/mark_index_impl.h"

#include <boost/geometry/index/detail/rtree/utilities/statistics.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

#include "database/spatial/spatial_order.h"

namespace waybook {
namespace spatial {
namespace {

FixedBox Union(const FixedBox& a, const FixedBox& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// What the build reads of a current record.
struct ScannedMark {
  FixedBox box;
  DataTable::Bookmark bookmark = DataTable::kNoBookmark;
  std::uint32_t category = kHiddenSlot;  // the slot, once known
};

// What the build reads of the current records of a part of the table, in
// storage order.
struct ScannedMarks {
  // Three parallel arrays: the same position in each describes one record, so they must be filled
  // and appended together.
  std::vector<ScannedMark> marks;
  std::vector<std::int64_t> categories;
  std::vector<std::int64_t> ids;

  void Scan(const DataTable& table, const MarkFields& fields, DataTable::Bookmark from,
            DataTable::Bookmark to) {
    const PacketRows& stored = table.Packet().rows;
    const std::size_t count = to - from;
    marks.reserve(count);
    categories.reserve(count);
    ids.reserve(count);
    for (DataTable::Bookmark b = from; b < to; ++b) {
      if (!table.IsCurrent(b)) continue;
      // Bookmarks start at 1, so bookmark b sits at b - 1, and this fetches the row eight ahead: b
      // = 1 reads stored[0] and prefetches stored[8]. The test keeps b + 7 inside the array.
      if (b + 8 <= stored.size()) stored[b + 7].record.Prefetch();
      const Record& record = stored[b - 1].record;
      marks.push_back({MarkBox(record, fields), b});
      categories.push_back(record.Int(fields.categoryid));
      ids.push_back(record.Int(fields.id));
    }
  }
  void Append(const ScannedMarks& more) {
    marks.insert(marks.end(), more.marks.begin(), more.marks.end());
    categories.insert(categories.end(), more.categories.begin(), more.categories.end());
    ids.insert(ids.end(), more.ids.begin(), more.ids.end());
  }
};

// Reading the records is most of the build: a large table is read in two
// halves at once.
ScannedMarks ScanMarks(const DataTable& table, const MarkFields& fields) {
  const auto end = DataTable::Bookmark(table.Packet().rows.size() + 1);
  ScannedMarks scanned;
  if (end < 65536) {
    scanned.Scan(table, fields, 1, end);
    return scanned;
  }
  const DataTable::Bookmark middle = end / 2;
  ScannedMarks second;
  // An exception that left the thread's function would end the program, so it is carried over and
  // rethrown after the join.
  std::exception_ptr failure;
  std::thread other([&] {
    try {
      second.Scan(table, fields, middle, end);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    scanned.Scan(table, fields, 1, middle);
  } catch (...) {
    // Destroying a thread that is still joinable terminates the program, and the thread writes to
    // `second` on this stack.
    other.join();
    throw;
  }
  other.join();
  if (failure) std::rethrow_exception(failure);
  // The second half goes after the first, which keeps storage order.
  scanned.Append(second);
  return scanned;
}

// An empty inner box is not held, so a mark that loses its points takes Follow's path through Hide
// and Append.
bool Holds(const FixedBox& outer, const FixedBox& inner) {
  return !outer.Empty() && !inner.Empty() && outer.x0 <= inner.x0 && outer.y0 <= inner.y0 &&
         inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

}  // namespace

// A float has 24 significant bits, so large coordinates are rounded outwards to keep the tree's
// box from cutting off an edge. 16777217 becomes 16777216 as a lower bound and 16777218 as an
// upper one.
TreeBox TreeBoxOf(const FixedBox& box) {
  const auto down = [](std::uint32_t v) {
    float f = float(v);
    return double(f) > double(v) ? std::nextafter(f, 0.0f) : f;
  };
  const auto up = [](std::uint32_t v) {
    float f = float(v);
    return double(f) < double(v) ? std::nextafter(f, 0x1p33f) : f;
  };
  return TreeBox(TreePoint(down(box.x0), down(box.y0)), TreePoint(up(box.x1), up(box.y1)));
}

MarkStore::MarkStore(DataTable& marks) : table(marks) {
  observing = table.SubscribeChanges([this](const RecordChange& change) { Follow(change); });
}

void MarkStore::EnsureCurrent() {
  if (stale || generation != table.DataGeneration()) Build();
}

std::uint32_t MarkStore::CategorySlot(std::int64_t category) {
  if (lastCategory.second != kHiddenSlot && lastCategory.first == category) {
    return lastCategory.second;
  }
  // The size is taken before the insertion, so the first category gets slot 1 and 0 stays free for
  // kHiddenSlot. A category already known keeps its slot.
  const auto [it, added] =
      categorySlots.try_emplace(category, std::uint32_t(categorySlots.size() + 1));
  lastCategory = *it;
  return it->second;
}

void MarkStore::Build() {
  generation = table.DataGeneration();
  stale = false;
  fields.reset();
  entries = {};
  rows = {};
  pages = {};
  extent = {};
  shown = 0;
  ids.Clear();
  categorySlots.clear();
  lastCategory = {0, kHiddenSlot};
  tree.clear();
  // An inactive table leaves an empty index with `fields` unset; the next change Follow sees then
  // marks it stale.
  if (!table.Active()) return;
  fields.emplace(table);

  // The entries along the Hilbert curve; the ids, in storage order, learn
  // where their entries went.
  ScannedMarks scanned = ScanMarks(table, *fields);
  std::vector<FixedBox> boxes(scanned.marks.size());
  for (std::size_t i = 0; i < scanned.marks.size(); ++i) {
    ScannedMark& mark = scanned.marks[i];
    // Slots are given out here and not in Scan, because CategorySlot changes a shared map and Scan
    // may run in two threads. A mark without points keeps kHiddenSlot.
    if (!mark.box.Empty()) mark.category = CategorySlot(scanned.categories[i]);
    boxes[i] = mark.box;
  }
  const std::vector<std::uint32_t> order = SpatialOrder(boxes);
  boxes = {};
  // Room for the marks that changes add, so that the arrays seldom grow
  // (a copy of them all) while a mark is dragged.
  entries.reserve(order.size() + order.size() / 16 + 1024);
  rows.reserve(entries.capacity());
  entries.resize(order.size());
  rows.resize(order.size());
  // The inverse of `order`: with order {2, 0, 1}, placeOf is {1, 2, 0}, so the record scanned
  // first is found in entry 1.
  std::vector<std::uint32_t> placeOf(order.size());
  for (std::uint32_t e = 0; e < order.size(); ++e) {
    const ScannedMark& mark = scanned.marks[order[e]];
    entries[e] = {mark.box, mark.category};
    rows[e] = mark.bookmark;
    placeOf[order[e]] = e;
  }
  shown = std::size_t(std::count_if(entries.begin(), entries.end(),
                                    [](const Entry& e) { return e.category != kHiddenSlot; }));
  ids.Reserve(scanned.ids.size());
  for (std::size_t i = 0; i < scanned.ids.size(); ++i) ids.Set(scanned.ids[i], placeOf[i]);

  // Rounds up, so 33 entries make two pages, the second holding one.
  pages.resize((entries.size() + kPageSize - 1) / kPageSize);
  std::vector<TreeValue> values;
  values.reserve(pages.size());
  for (std::uint32_t p = 0; p < pages.size(); ++p) {
    Page& page = pages[p];
    const std::size_t end = std::min<std::size_t>(entries.size(), (p + 1) * kPageSize);
    for (std::size_t e = p * kPageSize; e < end; ++e) {
      const FixedBox& box = entries[e].box;
      if (box.Empty()) continue;
      page.box = Union(page.box, box);
      ++page.count;
      page.largest = std::max({page.largest, box.x1 - box.x0, box.y1 - box.y0});
      // The sums are 64 bits wide because 32 centres of up to 32 bits each can overflow 32 bits.
      page.sumX += CentreOf(box.x0, box.x1);
      page.sumY += CentreOf(box.y0, box.y1);
    }
    // A page without points stays out of the tree; GrowPage relies on this when it skips the
    // removal for an empty box.
    if (!page.box.Empty()) values.emplace_back(TreeBoxOf(page.box), p);
    extent = Union(extent, page.box);
  }
  tree = Tree(values);  // packed: every node full
}

void MarkStore::GrowPage(std::uint32_t page, const FixedBox& box) {
  // Entries are appended one at a time, so a page number is at most one past the last: entry 64
  // opens page 2 when two pages exist.
  if (page == pages.size()) pages.emplace_back();
  Page& p = pages[page];
  // Set before the early return: even when the box need not grow, the built sums no longer match
  // the entries.
  p.summed = false;
  const FixedBox grown = Union(p.box, box);
  if (grown == p.box) return;
  // The tree finds a value by equality, so the old box must be removed before p.box is
  // overwritten.
  if (!p.box.Empty()) tree.remove(TreeValue(TreeBoxOf(p.box), page));
  p.box = grown;
  tree.insert(TreeValue(TreeBoxOf(grown), page));
  extent = Union(extent, grown);
}

std::uint32_t MarkStore::Append(const Record& record, DataTable::Bookmark row,
                                const FixedBox& box) {
  const auto entry = std::uint32_t(entries.size());
  const std::uint32_t category =
      box.Empty() ? kHiddenSlot : CategorySlot(record.Int(fields->categoryid));
  entries.push_back({box, category});
  rows.push_back(row);
  if (category != kHiddenSlot) ++shown;
  GrowPage(entry / kPageSize, box);
  return entry;
}

// The entry's box stays in its page's box, which does not shrink.
void MarkStore::Hide(std::uint32_t entry) {
  pages[entry / kPageSize].summed = false;
  if (entries[entry].category != kHiddenSlot) --shown;
  entries[entry].category = kHiddenSlot;
  rows[entry] = DataTable::kNoBookmark;
}

// A change that does not fit what the index holds (a duplicate id, say)
// leaves it to be built anew when next asked.
void MarkStore::Follow(const RecordChange& change) {
  // Once stale, further changes are ignored, since the rebuild reads the table itself.
  if (stale || generation != table.DataGeneration() || !fields) {
    stale = true;
    return;
  }
  const std::size_t idField = fields->id;
  switch (change.kind) {
    case RecordChange::Kind::Insert: {
      const FixedBox box = MarkBox(change.after, *fields);
      ids.Set(change.after.Int(idField), Append(change.after, change.row, box));
      return;
    }
    case RecordChange::Kind::Modify: {
      const std::int64_t before = change.before.Int(idField);
      const std::uint32_t entry = ids.Find(before);
      // The entry's row is the version this change replaced.
      if (entry == IdSlots::kNone || table.IsCurrent(rows[entry])) {
        stale = true;
        return;
      }
      const FixedBox box = MarkBox(change.after, *fields);
      std::uint32_t now = entry;
      // Within the page's box neither the tree nor the extent needs touching. The box is not empty
      // here, so the entry becomes a shown one, and is counted if it was hidden for want of
      // points.
      if (Holds(pages[entry / kPageSize].box, box)) {
        pages[entry / kPageSize].summed = false;
        Entry& e = entries[entry];
        if (e.category == kHiddenSlot) ++shown;
        e = {box, CategorySlot(change.after.Int(fields->categoryid))};
        rows[entry] = change.row;
      } else {
        // Hide lowers `shown` and Append raises it again if the new box has points. Without points
        // the new entry is hidden too, yet its id still finds the record.
        Hide(entry);
        now = Append(change.after, change.row, box);
      }
      const std::int64_t after = change.after.Int(idField);
      // An edit may change the id itself; the old one must go, or it would still lead to this
      // mark's entry.
      if (after != before) ids.Erase(before);
      ids.Set(after, now);
      return;
    }
    case RecordChange::Kind::Delete: {
      const std::int64_t id = change.before.Int(idField);
      const std::uint32_t entry = ids.Find(id);
      // The deleted row must be the one the entry holds; otherwise hiding the entry could drop
      // another record.
      if (entry == IdSlots::kNone || rows[entry] != change.row) {
        stale = true;
        return;
      }
      Hide(entry);
      ids.Erase(id);
      return;
    }
  }
}

std::size_t MarkStore::MemoryBytes() const {
  // The tree's nodes hold room for one element more than their most.
  const auto stats = bgi::detail::rtree::utilities::statistics(tree);
  // Elements 1 and 2 of the statistics are the counts of inner nodes and leaves.
  const std::size_t nodes = boost::get<1>(stats) + boost::get<2>(stats);
  constexpr std::size_t kOverhead = 2 * sizeof(void*);  // count and allocation
  // Sized by the larger of a leaf's value and an inner node's box with child pointer, so the
  // result is an estimate.
  const std::size_t nodeBytes =
      (kTreeNodeSize + 1) * std::max(sizeof(TreeValue), sizeof(TreeBox) + sizeof(void*));
  return sizeof(*this) + entries.capacity() * sizeof(Entry) +
         rows.capacity() * sizeof(DataTable::Bookmark) + pages.capacity() * sizeof(Page) +
         ids.MemoryBytes() + categorySlots.size() * (sizeof(std::int64_t) + 4 * sizeof(void*)) +
         categorySlots.bucket_count() * sizeof(void*) + (nodeBytes + kOverhead) * nodes;
}

}  // namespace spatial

MarkIndex::MarkIndex(DataTable& marks) : impl_(std::make_unique<Impl>(marks)) {
  // The base constructor has already subscribed, so changes reported after this first build are
  // followed.
  impl_->EnsureCurrent();
}

MarkIndex::~MarkIndex() = default;

void MarkIndex::Refresh() { impl_->EnsureCurrent(); }

ViewAnswer MarkIndex::Query(const ViewRequest& request) {
  return spatial::AnswerView(*impl_, request);
}

// Does not refresh, unlike BookmarkOf: the count is that of the last build and the changes
// followed since.
std::size_t MarkIndex::Size() const { return impl_->shown; }

std::size_t MarkIndex::MemoryBytes() const { return impl_->MemoryBytes(); }

DataTable::Bookmark MarkIndex::BookmarkOf(std::int64_t id) {
  impl_->EnsureCurrent();
  const std::uint32_t entry = impl_->ids.Find(id);
  return entry == spatial::IdSlots::kNone ? DataTable::kNoBookmark : impl_->rows[entry];
}

void MarkIndex::SetQueryMethod(QueryMethod method) { impl_->method = method; }

}  // namespace waybook
