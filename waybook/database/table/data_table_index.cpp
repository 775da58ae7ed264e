// The index order, the presentation of a detail table and the cursor.
#include <algorithm>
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

// Keeps the table's rows sorted, picks the part of them that is presented, and moves a cursor
// through that part. The index fields are resolved first, since both the comparison of rows and
// the choice of detail records depend on them. A refresh then selects all rows, a contiguous range
// of the order, or a separate filtered list, places the cursor, and tells listeners and detail
// tables. Detail tables refresh in the same way, so a change or cursor move passes down from
// master to detail. Searches rely on the order being total and on the presented rows following it.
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
    // When the order starts with an integer detail field, the records of one master value lie side
    // by side and two binary searches find them. With the order "categoryid;scale1;name" this
    // holds for the detail field categoryid; otherwise each refresh scans the whole index.
    detailByRange_ = !indexFields_.empty() && indexFields_[0] == std::size_t(detailField_) &&
                     packet_.fields[indexFields_[0]].kind == FieldKind::Integer;
  }
}

// Compares field by field until one differs and gives a negative, zero or positive result. Nulls
// come before values and true before false. Changing these rules affects the searches too, and the
// null rule must agree with keyOf in refreshPresentation.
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
        // NaN compares false with everything, which would break the consistent order that sorting
        // and binary search need. It is therefore placed after all numbers and counts as equal to
        // another NaN.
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
  // An edited record gets a new, higher storage position, so among equal keys it moves to the end:
  // if rows 3 and 9 are equal and row 3 is edited into row 12, the order becomes 9, 12.
  const int c = compareRecords(packet_.rows[a].record, packet_.rows[b].record);
  return c != 0 ? c < 0 : a < b;
}

// The search compares the row's stored values, so they must still be those it was indexed with.
// Edits meet this by appending a new version instead of changing the old record.
void DataTable::indexRemove(std::uint32_t row) {
  auto it = std::lower_bound(index_.begin(), index_.end(), row,
                             [&](std::uint32_t x, std::uint32_t y) { return rowLess(x, y); });
  if (it != index_.end() && *it == row) {
    index_.erase(it);
  } else {
    std::erase(index_, row);  // only reached if an order was broken; stay correct
  }
}

// The record must already be in packet_.rows, because the comparison reads it there.
void DataTable::indexInsert(std::uint32_t row) {
  auto it = std::lower_bound(index_.begin(), index_.end(), row,
                             [&](std::uint32_t x, std::uint32_t y) { return rowLess(x, y); });
  index_.insert(it, row);
}

bool DataTable::masterHasRecord() const {
  return master_ && master_->active_ && !master_->IsEmpty();
}

// Needs a master with a current record, so callers ask masterHasRecord first. While the master is
// being edited, the value comes from its edit buffer.
std::int64_t DataTable::masterValue() const {
  const std::size_t f = master_->Field(masterFieldName_);
  return master_->AsInteger(f);
}

// Chooses among four cases: the records of ShowOnly, all rows without a master, none when the
// master has no record or a null value, or the rows matching the master's value. An empty
// filtered_ means that the range refers to index_, so a filter that matched nothing must also
// leave the range empty.
void DataTable::refreshPresentation(std::uint32_t keepRow, int fallbackPosition) {
  filtered_.clear();
  if (showingOnly_) {
    // The shown rows in index order, walked out of the index once after
    // changes; a presentation of none stays empty.
    if (shownDirty_) {
      shownRows_.clear();
      for (std::uint32_t row : index_) {
        // Rows appended without being marked may lie beyond the end of shown_ and count as not
        // shown.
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
      // Nulls sort first in the index, so they take the smallest key here and the partition stays
      // valid. With keys null, 2, 2, 5 a master value of 2 gives the range [1, 3), and a value of
      // 3 gives the empty range [3, 3).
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
  // Comes after the cursor is set, because the detail tables read this table's current record to
  // choose theirs.
  for (DataTable* detail : details_) detail->masterChanged();
}

void DataTable::masterChanged() {
  if (!active_) return;
  // Posts the detail's own edit while its old presentation still stands, before the records under
  // the cursor are exchanged.
  CheckBrowseMode();
  // What ShowOnly shows does not depend on the master: the cursor stays.
  const std::uint32_t keep = showingOnly_ && !IsEmpty() ? currentRow() : kNoRow;
  refreshPresentation(keep, 0);
}

int DataTable::RecordCount() const { return active_ ? int(rangeEnd_ - rangeBegin_) : 0; }

// Needs a presented record, since cursor_ is 0 for an empty presentation as well. Callers test
// IsEmpty first.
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

// Gives -1 for a row that is not current or not presented. Since the order is total, the search
// lands on the row itself or proves it absent. The result counts from the start of the
// presentation: index position 43 in the range [40, 50) gives 3.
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
  // The empty case is kept apart because std::clamp needs its lower bound not to exceed the upper
  // one, and count - 1 would be -1.
  cursor_ = count == 0 ? 0 : std::clamp(position, 0, count - 1);
  bof_ = count == 0 || cursor_ == 0;
  // With at least one record eof_ is cleared, even on the last one. Only a MoveBy past the end
  // sets it, so a loop that runs until Eof also visits the last record.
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
  // Overrides setCursor, which reports the beginning whenever the cursor is at 0, as it is in a
  // table of one record.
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
  // Reading the record's address needs its row entry, which in a steady walk was asked for four
  // steps earlier by the line above.
  if (cursor_ + 4 < count) packet_.rows[rowAt(cursor_ + 4)].record.Prefetch();
}

// Gives the number of steps really made. With 10 records and the cursor at 8, a distance of 5
// moves to 9, sets eof_ and returns 1. A further Next stays at 9 and returns 0, without telling
// listeners or detail tables.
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
  // Read after CheckBrowseMode, since posting may itself move the cursor. Setting the position it
  // already has sends no event but still clears eof_.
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

// Walks the presented records one by one and reads the field as an integer without checking its
// kind, so the field must be an integer one.
bool DataTable::LocateInteger(std::size_t field, std::int64_t value) {
  if (!active_) return false;
  for (int i = 0; i < RecordCount(); ++i) {
    const Record& record = PresentedRecord(i);
    if (!record.IsNull(field) && record.Int(field) == value) {
      // When the cursor is already there, SetRecNo is not called, so an edit in progress on that
      // record is not posted.
      if (RecNo() != i) SetRecNo(i);
      return true;
    }
  }
  return false;
}

bool DataTable::GotoBookmark(Bookmark bookmark) {
  checkActive();
  // Posting may reorder the presentation or replace the bookmarked row with a new version, so the
  // position is looked up only afterwards.
  CheckBrowseMode();
  const int position = PresentedIndexOf(bookmark);
  if (position < 0) return false;
  SetRecNo(position);
  return true;
}

}  // namespace waybook
