// The index order, the presentation of a detail table and the cursor.
#include <algorithm>
#include <cmath>
#include <limits>

#include "database/data_table.h"
#include "database/error.h"
#include "database/name_collation.h"

namespace waybook {

// Keeps index_, the current storage rows in key order, and presents a slice of it, or filtered_,
// as the visible records. parseIndexFields turns the field names into positions, which buildIndex
// and the comparisons then depend on, so it has to run before them. refreshPresentation picks the
// rows matching the master's current value, places the cursor and passes the change on to the
// detail tables, and cursor moves do the same through masterChanged. After index_ changes,
// refreshPresentation must run again, because the range bounds and filtered_ describe the earlier
// order.
void DataTable::parseIndexFields() {
  indexFields_.clear();
  std::string_view names = indexFieldNames_;
  while (!names.empty()) {
    const std::size_t semi = names.find(';');
    const std::string_view name = names.substr(0, semi);
    // Empty parts are skipped, so "A;;B;" gives the two fields A and B.
    if (!name.empty()) indexFields_.push_back(Field(name));
    names = semi == std::string_view::npos ? std::string_view() : names.substr(semi + 1);
  }
  detailField_ = -1;
  detailByRange_ = false;
  if (master_) {
    detailField_ = long(Field(detailFieldName_));
    // Rows with the same master value lie side by side only when the detail field is the leading
    // key. An index "A;B" with detail field A allows a binary search; "B;A" needs the full scan.
    detailByRange_ = !indexFields_.empty() && indexFields_[0] == std::size_t(detailField_) &&
                     packet_.fields[indexFields_[0]].kind == FieldKind::Integer;
  }
}

// Returns a negative, zero or positive result, taking the first index field that differs. Null
// sorts before every value, and two nulls leave the decision to the next field.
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
        // NaN sorts after all numbers and equals another NaN. Plain < would make it look equal to
        // every number, which breaks the ordering std::sort relies on.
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

void DataTable::buildIndex() {
  index_.clear();
  index_.reserve(packet_.rows.size());
  for (std::uint32_t i = 0; i < packet_.rows.size(); ++i) {
    if ((packet_.rows[i].status & kRowNotCurrent) == 0) index_.push_back(i);
  }
  // Without index fields the rows stay in storage order, which is also what rowLess yields when no
  // field is compared.
  if (indexFields_.empty()) return;
  // Sort on the leading integer keys held in a compact array; the full
  // comparison decides only between equal keys.
  struct Key {
    std::int64_t a, b;
    std::uint32_t row;
  };
  auto leading = [&](std::size_t k, const Record& r) -> std::int64_t {
    if (k >= indexFields_.size()) return 0;
    const std::size_t f = indexFields_[k];
    if (packet_.fields[f].kind != FieldKind::Integer) return 0;
    // The smallest integer puts nulls first, in line with compareRecords.
    return r.IsNull(f) ? std::numeric_limits<std::int64_t>::min() : r.Int(f);
  };
  const bool firstInt = packet_.fields[indexFields_[0]].kind == FieldKind::Integer;
  // The second key is used only behind an integer first key. If the first is text, both stay 0 for
  // every row and rowLess decides alone; otherwise the second field would wrongly outrank the
  // first.
  const bool secondInt = firstInt && indexFields_.size() > 1 &&
                         packet_.fields[indexFields_[1]].kind == FieldKind::Integer;
  std::vector<Key> keys;
  keys.reserve(index_.size());
  for (std::uint32_t row : index_) {
    const Record& r = packet_.rows[row].record;
    keys.push_back({firstInt ? leading(0, r) : 0, secondInt ? leading(1, r) : 0, row});
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    return rowLess(x.row, y.row);
  });
  for (std::size_t i = 0; i < keys.size(); ++i) index_[i] = keys[i].row;
}

// The binary search reads the row's record, so call this while the record still holds the values
// it was indexed under.
void DataTable::indexRemove(std::uint32_t row) {
  auto it = std::lower_bound(index_.begin(), index_.end(), row,
                             [&](std::uint32_t x, std::uint32_t y) { return rowLess(x, y); });
  if (it != index_.end() && *it == row) {
    index_.erase(it);
  } else {
    std::erase(index_, row);  // only reached if an order was broken; stay correct
  }
}

// The record must already hold its new values, since they determine the position found here.
void DataTable::indexInsert(std::uint32_t row) {
  auto it = std::lower_bound(index_.begin(), index_.end(), row,
                             [&](std::uint32_t x, std::uint32_t y) { return rowLess(x, y); });
  index_.insert(it, row);
}

bool DataTable::masterHasRecord() const {
  return master_ && master_->active_ && !master_->IsEmpty();
}

// Call only when masterHasRecord() is true and the master field is not null, as
// refreshPresentation checks first.
std::int64_t DataTable::masterValue() const {
  const std::size_t f = master_->Field(masterFieldName_);
  return master_->AsInteger(f);
}

// The cursor follows keepRow if that row is still presented, and otherwise goes to
// fallbackPosition, clamped to the new count.
void DataTable::refreshPresentation(std::uint32_t keepRow, int fallbackPosition) {
  filtered_.clear();
  if (!master_) {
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
      // With keys null, 1, 2, 2, 5 and value 2, lo is at 2 and hi at 4, so rows 2 and 3 of the
      // index are presented. With no match both meet and the range is empty.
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
  // Details read this table's current row, so they are refreshed only after the cursor is set.
  for (DataTable* detail : details_) detail->masterChanged();
}

void DataTable::masterChanged() {
  if (!active_) return;
  CheckBrowseMode();
  refreshPresentation(kNoRow, 0);
}

int DataTable::RecordCount() const { return active_ ? int(rangeEnd_ - rangeBegin_) : 0; }

// Needs at least one presented record. An empty filtered_ means the range in index_ applies.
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
  // A bookmark is the storage row plus one, so it does not depend on the sort order or the cursor.
  return row + 1;
}

int DataTable::PresentedIndexOf(Bookmark bookmark) const {
  if (bookmark == kNoBookmark || bookmark > packet_.rows.size()) return -1;
  const std::uint32_t row = bookmark - 1;
  // Such rows are left out of index_ by buildIndex, so they have no position.
  if ((packet_.rows[row].status & kRowNotCurrent) != 0) return -1;
  if (!filtered_.empty()) {
    auto it = std::find(filtered_.begin(), filtered_.end(), row);
    return it == filtered_.end() ? -1 : int(it - filtered_.begin());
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
  // Standing on the last record does not set eof_; only a MoveBy past it does, or an empty table.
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
  // With a single record setCursor sets bof_, which is cleared again here.
  bof_ = RecordCount() == 0;
  notify(TableEvent::Scrolled);
  for (DataTable* detail : details_) detail->masterChanged();
}

// Returns the distance really moved. With 5 records and the cursor at 3, MoveBy(4) stops at 4,
// sets eof_ and returns 1; a further Next returns 0 and notifies nobody.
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
    notify(TableEvent::Scrolled);
    for (DataTable* detail : details_) detail->masterChanged();
  }
  return cursor_ - before;
}

void DataTable::Next() { MoveBy(1); }
void DataTable::Prior() { MoveBy(-1); }

// recNo counts from 0 and is clamped. Even when the cursor stays put, bof_ and eof_ are set
// afresh.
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

bool DataTable::GotoBookmark(Bookmark bookmark) {
  checkActive();
  CheckBrowseMode();
  // Looked up after CheckBrowseMode, so that any reordering by that call is already taken into
  // account.
  const int position = PresentedIndexOf(bookmark);
  if (position < 0) return false;
  SetRecNo(position);
  return true;
}

}  // namespace waybook
