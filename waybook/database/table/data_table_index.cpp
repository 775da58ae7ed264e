// The index order, the presentation of a detail table and the cursor.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "database/table/data_table.h"
#include "database/table/name_collation.h"

namespace waybook {

void DataTable::parseIndexFields() {
  indexFields_.clear();
  std::string_view names = indexFieldNames_;
  while (!names.empty()) {
    const std::size_t semi = names.find(';');
    const std::string_view name = names.substr(0, semi);
    if (!name.empty()) indexFields_.push_back(Field(name));
    names = semi == std::string_view::npos ? std::string_view() : names.substr(semi + 1);
  }
  detailField_ = -1;
  detailByRange_ = false;
  if (master_) {
    detailField_ = long(Field(detailFieldName_));
    detailByRange_ = !indexFields_.empty() && indexFields_[0] == std::size_t(detailField_) &&
                     packet_.fields[indexFields_[0]].kind == FieldKind::Integer;
  }
}

int DataTable::compareRecords(const Record& a, const Record& b) const {
  for (std::size_t f : indexFields_) {
    const bool na = a.IsNull(f), nb = b.IsNull(f);
    if (na || nb) {
      if (na != nb) return na ? -1 : 1;
      continue;
    }
    switch (packet_.fields[f].kind) {
      case FieldKind::Integer: {
        const auto x = a.Int(f), y = b.Int(f);
        if (x != y) return x < y ? -1 : 1;
        break;
      }
      case FieldKind::Boolean: {
        const bool x = a.Bool(f), y = b.Bool(f);
        if (x != y) return x ? 1 : -1;
        break;
      }
      case FieldKind::Float: {
        const double x = a.Float(f), y = b.Float(f);
        const bool nx = std::isnan(x), ny = std::isnan(y);
        if (nx || ny) {
          if (nx != ny) return nx ? 1 : -1;
        } else if (x != y) {
          return x < y ? -1 : 1;
        }
        break;
      }
      case FieldKind::Text: {
        const int c = CompareNames(a.Raw(f), b.Raw(f));
        if (c != 0) return c;
        break;
      }
      case FieldKind::Bytes:
      case FieldKind::Verbatim: {
        const int c = a.Raw(f).compare(b.Raw(f));
        if (c != 0) return c < 0 ? -1 : 1;
        break;
      }
    }
  }
  return 0;
}

// Equal keys keep storage order, so the order is total.
bool DataTable::rowLess(std::uint32_t a, std::uint32_t b) const {
  const int c = compareRecords(packet_.rows[a].record, packet_.rows[b].record);
  return c != 0 ? c < 0 : a < b;
}

namespace {

// The sort key of a record: the leading index fields packed into 128 bits,
// taken once per record, so that sorting compares small values in one array
// and reads the records themselves only to break ties (at a million records
// the records are far apart in memory and every read of one is a cache
// miss). An integer takes the bits its range needs, 0 standing for null; a
// name after them a not-null bit and the first bytes of its collation key.
__extension__ typedef unsigned __int128 PackedKey;

// Held as two halves: 24 bytes a record instead of the 32 a 16-byte
// aligned 128-bit value would take.
struct SortKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::uint32_t row = 0;

  PackedKey Key() const { return PackedKey(high) << 64 | low; }
  bool SameKey(const SortKey& other) const { return high == other.high && low == other.low; }
};

// One index field in the packed key.
struct KeyPart {
  std::size_t field = 0;
  bool name = false;
  unsigned bits = 0;      // integers: the width of (value - min + 1)
  std::uint64_t min = 0;  // integers: the smallest value, sign bit flipped
  std::size_t nameBytes = 0;
};

std::uint64_t orderedBits(std::int64_t v) { return std::uint64_t(v) ^ (std::uint64_t(1) << 63); }

}  // namespace

void DataTable::buildIndex() {
  index_.clear();
  index_.reserve(packet_.rows.size());
  for (std::uint32_t i = 0; i < packet_.rows.size(); ++i) {
    if ((packet_.rows[i].status & kRowNotCurrent) == 0) index_.push_back(i);
  }
  if (indexFields_.empty()) return;

  // The leading integer fields (and one name after them) that fit the key.
  std::vector<KeyPart> parts;
  for (std::size_t f : indexFields_) {
    const FieldKind kind = packet_.fields[f].kind;
    if (kind == FieldKind::Text) {
      parts.push_back({f, true, 0, 0, 0});
      break;
    }
    if (kind != FieldKind::Integer || parts.size() == 3) break;
    parts.push_back({f, false, 0, 0, 0});
  }
  std::vector<std::uint64_t> maxima(parts.size(), 0);
  for (KeyPart& part : parts) part.min = ~std::uint64_t(0);
  for (std::uint32_t row : index_) {
    const Record& r = packet_.rows[row].record;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (parts[k].name || r.IsNull(parts[k].field)) continue;
      const std::uint64_t v = orderedBits(r.Int(parts[k].field));
      parts[k].min = std::min(parts[k].min, v);
      maxima[k] = std::max(maxima[k], v);
    }
  }
  unsigned used = 0;
  std::size_t keyed = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    KeyPart& part = parts[k];
    if (part.name) {
      if (used + 9 > 128) break;
      part.nameBytes = (128 - used - 1) / 8;
      used += unsigned(1 + 8 * part.nameBytes);
    } else {
      if (part.min > maxima[k]) part.min = maxima[k];  // no value but nulls
      const std::uint64_t top = maxima[k] - part.min;
      if (top == ~std::uint64_t(0)) break;  // 65 bits with null: not keyed
      part.bits = unsigned(std::bit_width(top + 1));
      if (used + part.bits > 128) break;
      used += part.bits;
    }
    ++keyed;
  }
  parts.resize(keyed);
  const bool nameKeyed = !parts.empty() && parts.back().name;
  // Where the key says whether the name is there.
  unsigned nameNotNullShift = 128;
  for (const KeyPart& part : parts) nameNotNullShift -= part.name ? 1 : part.bits;

  std::vector<SortKey, HugePageAllocator<SortKey>> keys(index_.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SortKey& sortKey = keys[i];
    sortKey.row = index_[i];
    const Record& r = packet_.rows[sortKey.row].record;
    PackedKey key = 0;
    unsigned shift = 128;
    for (const KeyPart& part : parts) {
      const bool null = r.IsNull(part.field);
      if (!part.name) {
        shift -= part.bits;
        if (!null) key |= PackedKey(orderedBits(r.Int(part.field)) - part.min + 1) << shift;
        continue;
      }
      shift -= 1;
      if (null) break;
      key |= PackedKey(1) << shift;
      unsigned char collationKey[16];
      const std::size_t n = NameCollationKey(r.Raw(part.field), collationKey, part.nameBytes);
      for (std::size_t b = 0; b < n; ++b) {
        shift -= 8;
        key |= PackedKey(collationKey[b]) << shift;
      }
    }
    sortKey.high = std::uint64_t(key >> 64);
    sortKey.low = std::uint64_t(key);
  }
  std::sort(keys.begin(), keys.end(), [](const SortKey& x, const SortKey& y) {
    if (x.high != y.high) return x.high < y.high;
    return x.low != y.low ? x.low < y.low : x.row < y.row;
  });

  // Records with equal keys: ordered by the whole names, gathered next to
  // each other so that comparing them does not go back to records scattered
  // over memory, or by the records themselves where fields were left out
  // of the key. Runs of records equal in every index field keep storage order.
  const bool whollyKeyed = keyed == indexFields_.size() && !nameKeyed;
  if (!whollyKeyed) {
    const std::size_t nameField = nameKeyed ? parts.back().field : 0;
    std::string collationKeys;
    std::vector<std::size_t> offsets;
    std::vector<SortKey> sorted;
    struct NameItem {
      PackedKey key;
      std::uint32_t index;
    };
    struct NameRange {
      std::size_t first, last, offset;
    };
    std::vector<NameItem> items;
    std::vector<NameRange> work;
    // The records of the runs are read in key order, that is all over
    // memory: they are asked for well ahead of their turn.
    std::vector<std::uint32_t> tied;
    for (std::size_t begin = 0; begin < keys.size();) {
      std::size_t end = begin + 1;
      while (end < keys.size() && keys[end].SameKey(keys[begin])) ++end;
      if (end - begin > 1) {
        for (std::size_t i = begin; i < end; ++i) tied.push_back(std::uint32_t(i));
      }
      begin = end;
    }
    std::size_t nextTied = 0;
    const auto readingTied = [&](std::size_t count) {
      const std::size_t until = std::min(tied.size(), nextTied + count);
      for (; nextTied < until; ++nextTied) {
        if (nextTied + 16 < tied.size()) {
          __builtin_prefetch(&packet_.rows[keys[tied[nextTied + 16]].row]);
        }
        if (nextTied + 8 < tied.size())
          packet_.rows[keys[tied[nextTied + 8]].row].record.Prefetch();
      }
    };
    for (std::size_t t = 0; t < tied.size();) {
      const std::size_t begin = tied[t];
      std::size_t count = 1;
      while (t + count < tied.size() && tied[t + count] == begin + count &&
             keys[begin + count].SameKey(keys[begin])) {
        ++count;
      }
      t += count;
      readingTied(count);
      SortKey* run = keys.data() + begin;
      if (!nameKeyed || ((run[0].Key() >> nameNotNullShift) & 1) == 0) {
        std::sort(run, run + count,
                  [&](const SortKey& x, const SortKey& y) { return rowLess(x.row, y.row); });
        continue;
      }
      collationKeys.clear();
      offsets.assign(1, 0);
      for (std::size_t i = 0; i < count; ++i) {
        AppendNameCollationKey(packet_.rows[run[i].row].record.Raw(nameField), collationKeys);
        offsets.push_back(collationKeys.size());
      }
      const auto keyOf = [&](std::uint32_t i) {
        return std::string_view(collationKeys).substr(offsets[i], offsets[i + 1] - offsets[i]);
      };
      const auto nameOf = [&](std::uint32_t i) {
        return packet_.rows[run[i].row].record.Raw(nameField);
      };
      // By 16 bytes of the collation keys at a time, going further into
      // the keys only where they are still alike; names whose keys are
      // alike to their end differ at most in letter case or "ё":
      // CompareNames, then the records.
      items.resize(count);
      for (std::uint32_t i = 0; i < count; ++i) items[i] = {0, i};
      work.assign(1, {0, count, parts.back().nameBytes});
      while (!work.empty()) {
        const auto [first, last, offset] = work.back();
        work.pop_back();
        if (keyOf(items[first].index).size() <= offset) {
          std::sort(items.begin() + long(first), items.begin() + long(last),
                    [&](const NameItem& a, const NameItem& b) {
                      const int c = CompareNames(nameOf(a.index), nameOf(b.index));
                      return c != 0 ? c < 0 : rowLess(run[a.index].row, run[b.index].row);
                    });
          continue;
        }
        for (std::size_t i = first; i < last; ++i) {
          const std::string_view collationKey = keyOf(items[i].index);
          PackedKey key = 0;
          for (std::size_t b = offset; b < offset + 16; ++b) {
            key = (key << 8) | (b < collationKey.size() ? std::uint8_t(collationKey[b]) : 0u);
          }
          items[i].key = key;
        }
        std::sort(items.begin() + long(first), items.begin() + long(last),
                  [](const NameItem& a, const NameItem& b) {
                    return a.key != b.key ? a.key < b.key : a.index < b.index;
                  });
        for (std::size_t i = first; i < last;) {
          std::size_t j = i + 1;
          while (j < last && items[j].key == items[i].key) ++j;
          if (j - i > 1) work.push_back({i, j, offset + 16});
          i = j;
        }
      }
      sorted.clear();
      for (const NameItem& item : items) sorted.push_back(run[item.index]);
      std::copy(sorted.begin(), sorted.end(), run);
    }
  }
  for (std::size_t i = 0; i < keys.size(); ++i) index_[i] = keys[i].row;
}

void DataTable::indexRemove(std::uint32_t row) {
  auto it = std::lower_bound(index_.begin(), index_.end(), row,
                             [&](std::uint32_t x, std::uint32_t y) { return rowLess(x, y); });
  if (it != index_.end() && *it == row) {
    index_.erase(it);
  } else {
    std::erase(index_, row);  // only reached if an order was broken; stay correct
  }
}

void DataTable::indexInsert(std::uint32_t row) {
  auto it = std::lower_bound(index_.begin(), index_.end(), row,
                             [&](std::uint32_t x, std::uint32_t y) { return rowLess(x, y); });
  index_.insert(it, row);
}

bool DataTable::masterHasRecord() const {
  return master_ && master_->active_ && !master_->IsEmpty();
}

std::int64_t DataTable::masterValue() const {
  const std::size_t f = master_->Field(masterFieldName_);
  return master_->AsInteger(f);
}

void DataTable::refreshPresentation(std::uint32_t keepRow, int fallbackPosition) {
  filtered_.clear();
  if (showingOnly_) {
    // The shown rows in index order, walked out of the index once after
    // changes; a presentation of none stays empty.
    if (shownDirty_) {
      shownRows_.clear();
      for (std::uint32_t row : index_) {
        if (row < shown_.size() && shown_[row]) shownRows_.push_back(row);
      }
      shownDirty_ = false;
    }
    filtered_ = shownRows_;
    rangeBegin_ = 0;
    rangeEnd_ = filtered_.size();
  } else if (!master_) {
    rangeBegin_ = 0;
    rangeEnd_ = index_.size();
  } else if (!masterHasRecord() || master_->IsNull(master_->Field(masterFieldName_))) {
    rangeBegin_ = rangeEnd_ = 0;
  } else {
    const std::int64_t value = masterValue();
    const auto f = std::size_t(detailField_);
    if (detailByRange_) {
      auto keyOf = [&](std::uint32_t row) {
        const Record& r = packet_.rows[row].record;
        return r.IsNull(f) ? std::numeric_limits<std::int64_t>::min() : r.Int(f);
      };
      auto lo = std::partition_point(index_.begin(), index_.end(),
                                     [&](std::uint32_t row) { return keyOf(row) < value; });
      auto hi = std::partition_point(lo, index_.end(),
                                     [&](std::uint32_t row) { return keyOf(row) == value; });
      rangeBegin_ = std::size_t(lo - index_.begin());
      rangeEnd_ = std::size_t(hi - index_.begin());
    } else {
      for (std::uint32_t row : index_) {
        const Record& r = packet_.rows[row].record;
        if (!r.IsNull(f) && r.Int(f) == value) filtered_.push_back(row);
      }
      rangeBegin_ = 0;
      rangeEnd_ = filtered_.size();
    }
  }
  int position = fallbackPosition;
  if (keepRow != kNoRow) {
    const int found = PresentedIndexOf(keepRow + 1);
    if (found >= 0) position = found;
  }
  setCursor(position);
  notify(TableEvent::DataSetChanged);
  for (DataTable* detail : details_) detail->masterChanged();
}

void DataTable::masterChanged() {
  if (!active_) return;
  CheckBrowseMode();
  // What ShowOnly shows does not depend on the master: the cursor stays.
  const std::uint32_t keep = showingOnly_ && !IsEmpty() ? currentRow() : kNoRow;
  refreshPresentation(keep, 0);
}

int DataTable::RecordCount() const { return active_ ? int(rangeEnd_ - rangeBegin_) : 0; }

std::uint32_t DataTable::currentRow() const {
  return filtered_.empty() ? index_[rangeBegin_ + std::size_t(cursor_)]
                           : filtered_[std::size_t(cursor_)];
}

const Record& DataTable::PresentedRecord(int recNo) const {
  const std::uint32_t row =
      filtered_.empty() ? index_[rangeBegin_ + std::size_t(recNo)] : filtered_[std::size_t(recNo)];
  return packet_.rows[row].record;
}

DataTable::Bookmark DataTable::PresentedBookmark(int recNo) const {
  const std::uint32_t row =
      filtered_.empty() ? index_[rangeBegin_ + std::size_t(recNo)] : filtered_[std::size_t(recNo)];
  return row + 1;
}

int DataTable::PresentedIndexOf(Bookmark bookmark) const {
  if (bookmark == kNoBookmark || bookmark > packet_.rows.size()) return -1;
  const std::uint32_t row = bookmark - 1;
  if ((packet_.rows[row].status & kRowNotCurrent) != 0) return -1;
  if (!filtered_.empty()) {
    // Presented rows are in the index order.
    auto it = std::lower_bound(filtered_.begin(), filtered_.end(), row,
                               [&](std::uint32_t x, std::uint32_t y) { return rowLess(x, y); });
    return it != filtered_.end() && *it == row ? int(it - filtered_.begin()) : -1;
  }
  auto begin = index_.begin() + long(rangeBegin_);
  auto end = index_.begin() + long(rangeEnd_);
  auto it = std::lower_bound(begin, end, row,
                             [&](std::uint32_t x, std::uint32_t y) { return rowLess(x, y); });
  if (it != end && *it == row) return int(it - begin);
  return -1;
}

void DataTable::setCursor(int position) {
  const int count = RecordCount();
  cursor_ = count == 0 ? 0 : std::clamp(position, 0, count - 1);
  bof_ = count == 0 || cursor_ == 0;
  eof_ = count == 0;
}

void DataTable::First() {
  checkActive();
  CheckBrowseMode();
  setCursor(0);
  notify(TableEvent::Scrolled);
  for (DataTable* detail : details_) detail->masterChanged();
}

void DataTable::Last() {
  checkActive();
  CheckBrowseMode();
  setCursor(RecordCount() - 1);
  bof_ = RecordCount() == 0;
  notify(TableEvent::Scrolled);
  for (DataTable* detail : details_) detail->masterChanged();
}

// A walk in index order visits records far apart in memory: the row entry
// several steps ahead and the record a few steps ahead are asked for early,
// so that their reads overlap instead of waiting one after the other.
void DataTable::prefetchAhead() const {
  const int count = RecordCount();
  auto rowAt = [&](int position) {
    return filtered_.empty() ? index_[rangeBegin_ + std::size_t(position)]
                             : filtered_[std::size_t(position)];
  };
  if (cursor_ + 8 < count) __builtin_prefetch(&packet_.rows[rowAt(cursor_ + 8)]);
  if (cursor_ + 4 < count) packet_.rows[rowAt(cursor_ + 4)].record.Prefetch();
}

int DataTable::MoveBy(int distance) {
  checkActive();
  CheckBrowseMode();
  const int count = RecordCount();
  if (count == 0) {
    eof_ = bof_ = true;
    return 0;
  }
  const long target = long(cursor_) + distance;
  const int before = cursor_;
  if (target >= count) {
    cursor_ = count - 1;
    eof_ = true;
    bof_ = false;
  } else if (target < 0) {
    cursor_ = 0;
    bof_ = true;
    eof_ = false;
  } else {
    cursor_ = int(target);
    eof_ = bof_ = false;
  }
  if (cursor_ != before) {
    if (distance == 1) prefetchAhead();
    notify(TableEvent::Scrolled);
    for (DataTable* detail : details_) detail->masterChanged();
  }
  return cursor_ - before;
}

void DataTable::Next() { MoveBy(1); }
void DataTable::Prior() { MoveBy(-1); }

void DataTable::SetRecNo(int recNo) {
  checkActive();
  CheckBrowseMode();
  const int before = cursor_;
  setCursor(recNo);
  if (cursor_ != before) {
    notify(TableEvent::Scrolled);
    for (DataTable* detail : details_) detail->masterChanged();
  }
}

DataTable::Bookmark DataTable::GetBookmark() const {
  return !active_ || IsEmpty() ? kNoBookmark : currentRow() + 1;
}

bool DataTable::BookmarkValid(Bookmark bookmark) const {
  return active_ && PresentedIndexOf(bookmark) >= 0;
}

bool DataTable::LocateInteger(std::size_t field, std::int64_t value) {
  if (!active_) return false;
  for (int i = 0; i < RecordCount(); ++i) {
    const Record& record = PresentedRecord(i);
    if (!record.IsNull(field) && record.Int(field) == value) {
      if (RecNo() != i) SetRecNo(i);
      return true;
    }
  }
  return false;
}

bool DataTable::GotoBookmark(Bookmark bookmark) {
  checkActive();
  CheckBrowseMode();
  const int position = PresentedIndexOf(bookmark);
  if (position < 0) return false;
  SetRecNo(position);
  return true;
}

}  // namespace waybook
