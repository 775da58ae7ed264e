#include "database/spatial/mark_index_impl.h"

#include <boost/geometry/index/detail/rtree/utilities/statistics.hpp>

#include <cmath>

namespace waybook {

namespace spatial {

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
  const auto [it, added] =
      categorySlots.try_emplace(category, std::uint32_t(categorySlots.size() + 1));
  lastCategory = *it;
  return it->second;
}

void MarkStore::Build() {
  generation = table.DataGeneration();
  stale = false;
  fields.reset();
  entries.clear();
  rows.clear();
  freeEntries.clear();
  ids.Clear();
  categorySlots.clear();
  lastCategory = {0, kHiddenSlot};
  density.Clear();
  tree.clear();
  if (!table.Active()) return;
  fields.emplace(table);

  const PacketRows& stored = table.Packet().rows;
  std::vector<TreeValue> values;
  values.reserve(stored.size());
  entries.reserve(stored.size());
  rows.reserve(stored.size());
  ids.Reserve(stored.size());
  for (DataTable::Bookmark b = 1; b <= stored.size(); ++b) {
    if (!table.IsCurrent(b)) continue;
    const Record& record = stored[b - 1].record;
    const auto entry = std::uint32_t(entries.size());
    const FixedBox box = MarkBox(record, *fields);
    const std::uint32_t category =
        box.Empty() ? kHiddenSlot : CategorySlot(record.Int(fields->categoryid));
    entries.push_back({box, category});
    rows.push_back(b);
    ids.Set(record.Int(fields->id), entry);
    if (!box.Empty()) {
      values.emplace_back(TreeBoxOf(box), entry);
      density.Add(box);
    }
  }
  tree = Tree(values);  // packed: every node full
}

std::uint32_t MarkStore::NewEntry() {
  if (!freeEntries.empty()) {
    const std::uint32_t entry = freeEntries.back();
    freeEntries.pop_back();
    return entry;
  }
  entries.emplace_back();
  rows.push_back(DataTable::kNoBookmark);
  return std::uint32_t(entries.size() - 1);
}

void MarkStore::FreeEntry(std::uint32_t entry) {
  entries[entry] = Entry{};
  rows[entry] = DataTable::kNoBookmark;
  freeEntries.push_back(entry);
}

void MarkStore::Place(std::uint32_t entry, const Record& record) {
  Entry& e = entries[entry];
  if (!e.box.Empty()) {
    tree.remove(TreeValue(TreeBoxOf(e.box), entry));
    density.Remove(e.box);
  }
  e.box = MarkBox(record, *fields);
  e.category = e.box.Empty() ? kHiddenSlot : CategorySlot(record.Int(fields->categoryid));
  if (!e.box.Empty()) {
    tree.insert(TreeValue(TreeBoxOf(e.box), entry));
    density.Add(e.box);
  }
}

// A change that does not fit what the index holds (a duplicate id, say)
// leaves it to be built anew when next asked.
void MarkStore::Follow(const RecordChange& change) {
  if (stale || generation != table.DataGeneration() || !fields) {
    stale = true;
    return;
  }
  const std::size_t idField = fields->id;
  switch (change.kind) {
    case RecordChange::Kind::Insert: {
      const std::uint32_t entry = NewEntry();
      rows[entry] = change.row;
      Place(entry, change.after);
      ids.Set(change.after.Int(idField), entry);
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
      rows[entry] = change.row;
      Place(entry, change.after);
      const std::int64_t after = change.after.Int(idField);
      if (after != before) {
        ids.Erase(before);
        ids.Set(after, entry);
      }
      return;
    }
    case RecordChange::Kind::Delete: {
      const std::int64_t id = change.before.Int(idField);
      const std::uint32_t entry = ids.Find(id);
      if (entry == IdSlots::kNone || rows[entry] != change.row) {
        stale = true;
        return;
      }
      Entry& e = entries[entry];
      if (!e.box.Empty()) {
        tree.remove(TreeValue(TreeBoxOf(e.box), entry));
        density.Remove(e.box);
      }
      ids.Erase(id);
      FreeEntry(entry);
      return;
    }
  }
}

std::size_t MarkStore::MemoryBytes() const {
  // The tree's nodes hold room for one element more than their most.
  const auto stats = bgi::detail::rtree::utilities::statistics(tree);
  const std::size_t nodes = boost::get<1>(stats);
  const std::size_t leaves = boost::get<2>(stats);
  constexpr std::size_t kOverhead = 2 * sizeof(void*);  // count and allocation
  const std::size_t leafBytes = (kTreeNodeSize + 1) * sizeof(TreeValue);
  const std::size_t nodeBytes = (kTreeNodeSize + 1) * (sizeof(TreeBox) + sizeof(void*));
  const std::size_t treeBytes = std::max(leafBytes, nodeBytes) * (nodes + leaves) +
                                kOverhead * (nodes + leaves) + sizeof(tree);
  return sizeof(*this) + entries.capacity() * sizeof(Entry) +
         rows.capacity() * sizeof(DataTable::Bookmark) +
         freeEntries.capacity() * sizeof(std::uint32_t) + ids.MemoryBytes() +
         categorySlots.size() * (sizeof(std::int64_t) + 4 * sizeof(void*)) +
         categorySlots.bucket_count() * sizeof(void*) + density.MemoryBytes() + treeBytes;
}

}  // namespace spatial

MarkIndex::MarkIndex(DataTable& marks) : impl_(std::make_unique<Impl>(marks)) {
  impl_->EnsureCurrent();
}

MarkIndex::~MarkIndex() = default;

void MarkIndex::Refresh() { impl_->EnsureCurrent(); }

ViewAnswer MarkIndex::Query(const ViewRequest& request) {
  return spatial::AnswerView(*impl_, request);
}

std::size_t MarkIndex::Size() const { return impl_->tree.size(); }

std::size_t MarkIndex::MemoryBytes() const { return impl_->MemoryBytes(); }

DataTable::Bookmark MarkIndex::BookmarkOf(std::int64_t id) {
  impl_->EnsureCurrent();
  const std::uint32_t entry = impl_->ids.Find(id);
  return entry == spatial::IdSlots::kNone ? DataTable::kNoBookmark : impl_->rows[entry];
}

void MarkIndex::SetQueryMethod(QueryMethod method) { impl_->method = method; }

}  // namespace waybook
