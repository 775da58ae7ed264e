// The index order built anew for a whole table: on a large table each step
// runs on two threads, each over half of the records.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/table/data_table.h"
#include "database/table/name_collation.h"
#include "database/table/two_halves.h"
#include "memory/huge_page_allocator.h"

namespace waybook {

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

using SortKeys = std::vector<SortKey, HugePageAllocator<SortKey>>;

bool keyLess(const SortKey& x, const SortKey& y) {
  if (x.high != y.high) return x.high < y.high;
  return x.low != y.low ? x.low < y.low : x.row < y.row;
}

// Sorts the keys by keyLess: two halves sorted side by side, then merged
// side by side (the first half of the result from where the two halves
// divide it, found by a binary search).
void sortKeys(SortKeys& keys) {
  const std::size_t n = keys.size();
  if (!TwoHalvesWorthIt(n)) {
    std::sort(keys.begin(), keys.end(), keyLess);
    return;
  }
  const std::size_t mid = n / 2;
  InTwoHalves(
      n,
      [&](std::size_t begin, std::size_t end) {
        std::sort(keys.begin() + long(begin), keys.begin() + long(end), keyLess);
      },
      mid);
  const SortKey* a = keys.data();
  const SortKey* b = keys.data() + mid;
  const std::size_t na = mid, nb = n - mid, k = n / 2;
  // The first k of the merged keys are a[0, i) and b[0, k - i).
  std::size_t lo = k > nb ? k - nb : 0, hi = std::min(k, na);
  while (lo < hi) {
    const std::size_t i = lo + (hi - lo) / 2;
    if (keyLess(a[i], b[k - i - 1])) {
      lo = i + 1;
    } else {
      hi = i;
    }
  }
  const std::size_t i = lo, j = k - lo;
  SortKeys merged(n);
  InTwoHalves(
      n,
      [&](std::size_t begin, std::size_t) {
        if (begin == 0) {
          std::merge(a, a + i, b, b + j, merged.data(), keyLess);
        } else {
          std::merge(a + i, a + na, b + j, b + nb, merged.data() + k, keyLess);
        }
      },
      k);
  keys.swap(merged);
}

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
  // The range of each integer, for each half and then for both.
  std::vector<std::uint64_t> maxima(parts.size(), 0), secondMaxima = maxima;
  std::vector<std::uint64_t> minima(parts.size(), ~std::uint64_t(0)), secondMinima = minima;
  InTwoHalves(index_.size(), [&](std::size_t begin, std::size_t end) {
    // Each half keeps its own ranges.
    std::vector<std::uint64_t>& lows = begin == 0 ? minima : secondMinima;
    std::vector<std::uint64_t>& highs = begin == 0 ? maxima : secondMaxima;
    for (std::size_t i = begin; i < end; ++i) {
      const Record& r = packet_.rows[index_[i]].record;
      for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].name || r.IsNull(parts[k].field)) continue;
        const std::uint64_t v = orderedBits(r.Int(parts[k].field));
        lows[k] = std::min(lows[k], v);
        highs[k] = std::max(highs[k], v);
      }
    }
  });
  for (std::size_t k = 0; k < parts.size(); ++k) {
    parts[k].min = std::min(minima[k], secondMinima[k]);
    maxima[k] = std::max(maxima[k], secondMaxima[k]);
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

  SortKeys keys(index_.size());
  InTwoHalves(keys.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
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
  });
  sortKeys(keys);

  // Records with equal keys: ordered by the whole names, gathered next to
  // each other so that comparing them does not go back to records scattered
  // over memory, or by the records themselves where fields were left out
  // of the key. Runs of records equal in every index field keep storage order.
  const bool whollyKeyed = keyed == indexFields_.size() && !nameKeyed;
  const std::size_t nameField = nameKeyed ? parts.back().field : 0;
  const std::size_t nameBytes = nameKeyed ? parts.back().nameBytes : 0;
  // The runs of equal keys in [from, to), which begins and ends between runs.
  const auto orderTies = [&](std::size_t from, std::size_t to) {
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
    for (std::size_t begin = from; begin < to;) {
      std::size_t end = begin + 1;
      while (end < to && keys[end].SameKey(keys[begin])) ++end;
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
      work.assign(1, {0, count, nameBytes});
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
  };
  if (!whollyKeyed) {
    // The halves divide between two runs.
    std::size_t middle = keys.size() / 2;
    while (middle > 0 && middle < keys.size() && keys[middle].SameKey(keys[middle - 1])) ++middle;
    InTwoHalves(keys.size(), orderTies, middle);
  }
  InTwoHalves(keys.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) index_[i] = keys[i].row;
  });
}

}  // namespace waybook
