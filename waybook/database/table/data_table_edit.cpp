// Reading the current record's fields and editing records.
#include <algorithm>
#include <optional>

#include "database/datapacket/error.h"
#include "database/datapacket/value_text.h"
#include "database/table/data_table.h"

namespace waybook {
// Reads the current record's values in the type the caller asks for and carries changes from an
// edit buffer into stored rows. Edit, EditBookmark or Insert fills edit_ and sets the state, the
// setters change the buffer, and Post or Cancel ends the edit. While an edit is under way the
// readers take values from the buffer, otherwise from the row under the cursor. A stored record is
// not overwritten: a change appends a new version, a delete marks the row, and both add an entry
// to the change log. Afterwards the index order, the observers and the presentation follow in
// turn; within a batch the first and last wait for EndBatch.
bool DataTable::IsNull(std::size_t field) const {
  if (state_ == TableState::Edit || state_ == TableState::Insert) return edit_.IsNull(field);
  if (!active_ || IsEmpty()) return true;
  return packet_.rows[currentRow()].record.IsNull(field);
}

// The returned view owns no bytes, so a caller that goes on to change the record or the table
// should copy them first.
std::string_view DataTable::AsBytes(std::size_t field) const {
  if (state_ == TableState::Edit || state_ == TableState::Insert) return edit_.Raw(field);
  if (!active_ || IsEmpty()) return {};
  return packet_.rows[currentRow()].record.Raw(field);
}

std::int64_t DataTable::AsInteger(std::size_t field) const {
  // IsNull is also true for a closed or empty table, so the code below may call currentRow()
  // without a check of its own. The other typed readers rely on the same test.
  if (IsNull(field)) return 0;
  switch (packet_.fields[field].kind) {
    case FieldKind::Integer:
      return state_ == TableState::Browse ? packet_.rows[currentRow()].record.Int(field)
                                          : edit_.Int(field);
    case FieldKind::Boolean:
      return AsBoolean(field) ? 1 : 0;
    // Other kinds go through their display text: "42" in a text field reads as 42, while text that
    // ParseInteger rejects raises an error instead of giving 0.
    default: {
      std::int64_t v = 0;
      if (!ParseInteger(AsString(field), v)) {
        fail("'" + AsString(field) + "' is not a valid integer value for field '" +
             packet_.fields[field].name + "'");
      }
      return v;
    }
  }
}

bool DataTable::AsBoolean(std::size_t field) const {
  if (IsNull(field)) return false;
  if (packet_.fields[field].kind == FieldKind::Boolean) {
    return state_ == TableState::Browse ? packet_.rows[currentRow()].record.Bool(field)
                                        : edit_.Bool(field);
  }
  // AsInteger calls back here only for Boolean fields, which were handled above, so the two cannot
  // call each other endlessly.
  return AsInteger(field) != 0;
}

double DataTable::AsFloat(std::size_t field) const {
  if (IsNull(field)) return 0;
  switch (packet_.fields[field].kind) {
    case FieldKind::Float:
      return state_ == TableState::Browse ? packet_.rows[currentRow()].record.Float(field)
                                          : edit_.Float(field);
    case FieldKind::Integer:
      return double(AsInteger(field));
    default: {
      double v = 0;
      if (!ParseFloat(AsString(field), v)) {
        fail("'" + AsString(field) + "' is not a valid floating point value for field '" +
             packet_.fields[field].name + "'");
      }
      return v;
    }
  }
}

std::string DataTable::AsString(std::size_t field) const {
  if (IsNull(field)) return {};
  if (state_ == TableState::Browse) return DisplayText(packet_.rows[currentRow()].record, field);
  // Builds a whole record from the buffer to show one field, so reading many fields as text during
  // an edit costs a build for each. The result is an owned string and outlives the temporary
  // record.
  return DisplayText(edit_.Build(), field);
}

// Takes the field kind from this table's definitions, so the record must have the same field
// layout. The Boolean words given here are accepted again by setFromText, which ignores their
// case.
std::string DataTable::DisplayText(const Record& record, std::size_t field) const {
  if (record.IsNull(field)) return {};
  switch (packet_.fields[field].kind) {
    case FieldKind::Integer: {
      std::string s;
      AppendInteger(s, record.Int(field));
      return s;
    }
    case FieldKind::Boolean:
      return record.Bool(field) ? "True" : "False";
    case FieldKind::Float:
      return FormatFloat(record.Float(field));
    default:
      return std::string(record.Raw(field));
  }
}

void DataTable::checkEditing() const {
  if (state_ != TableState::Edit && state_ != TableState::Insert) {
    fail("Dataset not in edit or insert mode");
  }
}

// Does nothing when an edit or insert is already under way, so values set so far are kept. On an
// empty table it begins a new record instead.
void DataTable::Edit() {
  checkActive();
  if (state_ == TableState::Edit || state_ == TableState::Insert) return;
  if (IsEmpty()) {
    Insert();
    return;
  }
  editRow_ = currentRow();
  edit_.Load(packet_.rows[editRow_].record);
  modified_ = false;
  state_ = TableState::Edit;
  notify(TableEvent::StateChanged);
}

void DataTable::EditBookmark(Bookmark bookmark) {
  checkActive();
  // Posting comes before the bookmark is checked because it can outdate that very bookmark: if the
  // edit in progress changed the same record, its new version has a new row and the old bookmark
  // is refused below.
  CheckBrowseMode();
  if (bookmark == kNoBookmark || bookmark > packet_.rows.size() ||
      (packet_.rows[bookmark - 1].status & kRowNotCurrent) != 0) {
    fail("Record not found");
  }
  editRow_ = bookmark - 1;
  edit_.Load(packet_.rows[editRow_].record);
  modified_ = false;
  state_ = TableState::Edit;
  notify(TableEvent::StateChanged);
}

void DataTable::Insert() {
  checkActive();
  CheckBrowseMode();
  edit_.Resize(packet_.fields.size());
  // A new record in a detail table starts with the master's current value, so that it belongs to
  // the records being presented. This goes straight to the buffer and modified_ stays false, so a
  // record the user never touched is still dropped by CheckBrowseMode.
  if (master_ && detailField_ >= 0 && masterHasRecord()) {
    edit_.SetInt(std::size_t(detailField_), masterValue());
  }
  modified_ = false;
  state_ = TableState::Insert;
  notify(TableEvent::StateChanged);
}

// The rows were not touched during the edit, so leaving the state is enough: the buffer's contents
// are ignored in Browse and the next edit prepares it anew.
void DataTable::Cancel() {
  if (state_ != TableState::Edit && state_ != TableState::Insert) return;
  state_ = TableState::Browse;
  notify(TableEvent::StateChanged);
}

// Called before operations that move the cursor or change rows. An edit without changes also goes
// to Post, which finds the record equal to the stored one and cancels, so no empty change reaches
// the log.
void DataTable::CheckBrowseMode() {
  if (state_ == TableState::Insert && !modified_) {
    Cancel();
  } else if (state_ == TableState::Edit || state_ == TableState::Insert) {
    Post();
  }
}

// Adding a row may move the whole vector, so references into packet_.rows must not be used after
// this call. The limit makes 0xFFFFFFFD the highest row: kNoRow never names a real one, and row +
// 1, the bookmark, cannot wrap round to kNoBookmark.
std::uint32_t DataTable::appendRow(Record record, std::uint8_t status) {
  if (packet_.rows.size() >= 0xFFFFFFFEu) fail("The table is full");
  packet_.rows.push_back({std::move(record), status});
  return std::uint32_t(packet_.rows.size() - 1);
}

// An edit appends the changed record as a new row linked to the old one, and an insert appends a
// row without a predecessor. The state goes back to Browse before listeners and observers are
// called, so one that calls CheckBrowseMode does not post the same edit again. The presentation is
// refreshed last and puts the cursor on the new row if it is presented.
void DataTable::Post() {
  checkEditing();
  std::uint32_t row;
  std::optional<Record> before;
  if (state_ == TableState::Edit) {
    // In the text form a modified row without a bin.hex value takes the value
    // of its previous version, so a value cleared by this edit is kept as
    // empty bytes rather than null: it must not come back from the old one.
    const Record& previous = packet_.rows[editRow_].record;
    for (std::size_t f = 0; f < packet_.fields.size(); ++f) {
      if (packet_.fields[f].fieldType == "bin.hex" && edit_.IsNull(f) && !previous.IsNull(f)) {
        edit_.SetRaw(f, {});
      }
    }
    Record updated = edit_.Build();
    PacketRow& old = packet_.rows[editRow_];
    if (updated == old.record) {
      Cancel();
      return;
    }
    // The old values are copied only when somebody will receive them, and before the append below
    // can move the rows.
    if (!observers_->empty()) before = old.record.OwnedCopy();
    unindexRow(editRow_);
    // A row inserted since the last merge keeps its kRowNew mark through later edits. The old
    // row's status is set before appendRow, after which the reference old may dangle.
    const std::uint8_t status = std::uint8_t(kRowModified | (old.status & kRowNew));
    old.status = std::uint8_t(old.status | kRowOriginal);
    row = appendRow(std::move(updated), status);
    // Log entries count rows from 1, with 0 for no predecessor. Editing row 4 of a table with 10
    // rows appends row 10 and logs {11, 5, kChangeModify}.
    packet_.changeLog.push_back({row + 1, editRow_ + 1, kChangeModify});
    if (showingOnly_ && shown_[editRow_]) {
      markShown(editRow_, false);
      markShown(row, true);
    }
  } else {
    // The automatic id replaces whatever the caller put into that field. With a next value of 7
    // the record gets 7 and the counter becomes 8; without a stored counter numbering starts at 1.
    // Restore is the way to add a record with its own id.
    if (autoIncField_ >= 0) {
      edit_.SetInt(std::size_t(autoIncField_), packet_.autoIncValue.value_or(1));
      packet_.autoIncValue = packet_.autoIncValue.value_or(1) + 1;
    }
    row = appendRow(edit_.Build(), kRowNew);
    packet_.changeLog.push_back({row + 1, 0, kChangeInsert});
    if (showingOnly_) markShown(row, true);
  }
  indexRow(row);
  state_ = TableState::Browse;
  notify(TableEvent::StateChanged);
  observe(before ? RecordChange::Kind::Modify : RecordChange::Kind::Insert,
          before ? &*before : nullptr, row);
  refreshAfterEdit(row);
}

// A new record not yet posted is just dropped. A changed edit is posted first, so the log then
// holds both the modification and the deletion of the new version.
void DataTable::Delete() {
  checkActive();
  if (state_ == TableState::Insert) {
    Cancel();
    return;
  }
  CheckBrowseMode();
  if (IsEmpty()) fail("Cannot perform this operation on an empty dataset");
  DeleteBookmark(currentRow() + 1);
}

void DataTable::DeleteBookmark(Bookmark bookmark) {
  checkActive();
  CheckBrowseMode();
  if (!IsCurrent(bookmark)) fail("Record not found");
  const std::uint32_t row = bookmark - 1;
  // The row leaves the order but stays in packet_.rows with its values, so the positions of other
  // rows, and the bookmarks made from them, do not shift.
  unindexRow(row);
  packet_.rows[row].status = std::uint8_t(packet_.rows[row].status | kRowDeleted);
  packet_.changeLog.push_back({row + 1, 0, kChangeDelete});
  if (showingOnly_) markShown(row, false);
  observe(RecordChange::Kind::Delete, &packet_.rows[row].record, row);
  // With no row to keep, the cursor holds its position and the following record moves up under it.
  // Deleting the last of 5 records, at position 4, leaves the cursor at 3 by clamping.
  refreshAfterEdit(kNoRow);
}

DataTable::Bookmark DataTable::Restore(const Record& record) {
  checkActive();
  CheckBrowseMode();
  if (record.FieldCount() != packet_.fields.size()) fail("The record does not fit the table");
  if (autoIncField_ >= 0 && !record.IsNull(std::size_t(autoIncField_))) {
    const std::int64_t id = record.Int(std::size_t(autoIncField_));
    // The counter only moves forward: restoring id 12 when the next id is 9 makes it 13, while
    // restoring id 3 leaves it at 9.
    packet_.autoIncValue = std::max(packet_.autoIncValue.value_or(1), id + 1);
  }
  // The copy is complete before the rows can move, so the argument may itself be a record of this
  // table.
  const std::uint32_t row = appendRow(record.OwnedCopy(), kRowNew);
  packet_.changeLog.push_back({row + 1, 0, kChangeInsert});
  if (showingOnly_) markShown(row, true);
  indexRow(row);
  observe(RecordChange::Kind::Insert, nullptr, row);
  refreshAfterEdit(row);
  return row + 1;
}

// Builds one change with owned copies and hands it to the observers in the order of their ids. It
// runs before the presentation is refreshed, and within a batch before the index order is too, so
// observers should work from the change itself rather than from the cursor.
void DataTable::observe(RecordChange::Kind kind, const Record* before, std::uint32_t row) {
  if (observers_->empty()) return;
  RecordChange change;
  change.kind = kind;
  if (kind == RecordChange::Kind::Delete) {
    change.before = before->OwnedCopy();
  } else {
    if (before) change.before = before->OwnedCopy();
    change.after = packet_.rows[row].record.OwnedCopy();
  }
  change.row = row + 1;
  // An observer may unsubscribe while being called: walk a copy of the ids.
  std::vector<int> ids;
  ids.reserve(observers_->size());
  for (const auto& entry : *observers_) ids.push_back(entry.first);
  for (int id : ids) {
    // Looked up again because an earlier observer in this round may have removed this one.
    // Observers added during the round are not called for this change.
    auto it = observers_->find(id);
    if (it != observers_->end()) it->second(change);
  }
}

void DataTable::unindexRow(std::uint32_t row) {
  if (batchDepth_ > 0) {
    batchRemoved_.push_back(row);
  } else {
    indexRemove(row);
  }
}

void DataTable::indexRow(std::uint32_t row) {
  if (batchDepth_ > 0) {
    batchAdded_.push_back(row);
  } else {
    indexInsert(row);
  }
}

// Within a batch neither the index order nor the presented range is touched, so the two still
// agree with each other, in their state from before the batch, until EndBatch.
void DataTable::refreshAfterEdit(std::uint32_t keepRow) {
  if (batchDepth_ == 0) refreshPresentation(keepRow, cursor_);
}

void DataTable::markShown(std::uint32_t row, bool shown) {
  // Grows to cover all rows at once, with zeros for rows added since and not marked. The shown
  // rows are collected anew at the next refresh, because of shownDirty_.
  if (shown_.size() <= row) shown_.resize(packet_.rows.size(), 0);
  shown_[row] = shown ? 1 : 0;
  shownDirty_ = true;
}

void DataTable::ShowOnly(const std::vector<Bookmark>& records) {
  checkActive();
  CheckBrowseMode();
  // Sized after CheckBrowseMode, which may have appended a row. Bookmarks of rows no longer
  // current are passed over silently, and duplicates do no harm.
  shown_.assign(packet_.rows.size(), 0);
  for (Bookmark b : records) {
    if (IsCurrent(b)) shown_[b - 1] = 1;
  }
  showingOnly_ = true;
  shownDirty_ = true;
  refreshPresentation(kNoRow, 0);
}

void DataTable::EndShowing() {
  if (!showingOnly_) return;
  CheckBrowseMode();
  // The row must be read while the shown records are still presented, since cursor_ counts within
  // them. It lets the cursor stay on the same record in the wider presentation.
  const std::uint32_t keep = IsEmpty() ? kNoRow : currentRow();
  showingOnly_ = false;
  shown_.clear();
  shownRows_.clear();
  refreshPresentation(keep, 0);
}

void DataTable::BeginBatch() {
  checkActive();
  CheckBrowseMode();
  ++batchDepth_;
}

// The rows that left are dropped from the index order in one pass and the
// rows that joined are sorted and merged into it in another.
void DataTable::EndBatch() {
  // Batches nest and only the outermost end does the work. A call without a batch does nothing.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  if (batchRemoved_.empty() && batchAdded_.empty()) return;
  // Taken before the index order changes, because cursor_ is a position in the old order.
  const std::uint32_t keep = IsEmpty() ? kNoRow : currentRow();
  std::vector<bool> leaving(packet_.rows.size(), false);
  for (std::uint32_t row : batchRemoved_) leaving[row] = true;
  // A row added and changed again within the batch left again.
  std::erase_if(batchAdded_, [&](std::uint32_t row) { return leaving[row]; });
  std::erase_if(index_, [&](std::uint32_t row) { return leaving[row]; });
  const auto less = [&](std::uint32_t a, std::uint32_t b) { return rowLess(a, b); };
  std::sort(batchAdded_.begin(), batchAdded_.end(), less);
  // Each joining row finds its place by a galloping search from the place
  // of the one before: a few rows joining a large order cost a few
  // comparisons, not one per row of the order. The order then makes room
  // for them from the back, in block moves.
  const std::size_t old = index_.size();
  const std::size_t added = batchAdded_.size();
  std::vector<std::size_t> places(added);
  std::size_t from = 0;
  for (std::size_t i = 0; i < added; ++i) {
    const std::uint32_t row = batchAdded_[i];
    std::size_t lo = from;
    std::size_t hi = from;
    // Probes from, then 1, 3, 7 and so on places beyond it, until a row sorts after the joining
    // one or the order ends. Each probe that does not sort after it moves lo past itself, so the
    // binary search below covers only the last gap. Starting from the previous place is right
    // because the joining rows are sorted.
    for (std::size_t offset = 0; hi < old && !less(row, index_[hi]); hi = from + offset) {
      lo = hi + 1;
      offset = offset * 2 + 1;
    }
    hi = std::min(hi, old);
    from = places[i] =
        std::size_t(std::upper_bound(index_.begin() + std::ptrdiff_t(lo),
                                     index_.begin() + std::ptrdiff_t(hi), row, less) -
                    index_.begin());
  }
  index_.resize(old + added);
  std::size_t end = old;
  // Works from the last joining row, so each block moves once, straight to its final place. With
  // keys 10 20 30 joined by 15 and 25, the places are 1 and 2: 30 moves two slots and 25 goes into
  // slot 3, then 20 moves one slot and 15 goes into slot 1.
  for (std::size_t i = added; i-- > 0;) {
    const auto place = std::ptrdiff_t(places[i]);
    std::move_backward(index_.begin() + place, index_.begin() + std::ptrdiff_t(end),
                       index_.begin() + std::ptrdiff_t(end + i + 1));
    index_[std::size_t(place) + i] = batchAdded_[i];
    end = places[i];
  }
  batchRemoved_.clear();
  batchAdded_.clear();
  // The record under the cursor may have been deleted or replaced by a newer version during the
  // batch. The cursor then keeps its position, clamped to the new count.
  const bool kept = keep != kNoRow && (packet_.rows[keep].status & kRowNotCurrent) == 0;
  refreshPresentation(kept ? keep : kNoRow, cursor_);
}

void DataTable::SetNull(std::size_t field) {
  checkEditing();
  modified_ = true;
  edit_.SetNull(field);
}

// Converts to the field's kind. Only integer fields are checked against the range of their
// declared type, and a refused value leaves the buffer as it was.
void DataTable::SetInteger(std::size_t field, std::int64_t value) {
  checkEditing();
  const FieldDef& def = packet_.fields[field];
  switch (def.kind) {
    case FieldKind::Integer: {
      const auto [lo, hi] = IntegerRange(def.fieldType);
      if (value < lo || value > hi) {
        fail(std::to_string(value) + " is not a valid value for field '" + def.name +
             "'. The allowed range is " + std::to_string(lo) + " to " + std::to_string(hi));
      }
      edit_.SetInt(field, value);
      break;
    }
    case FieldKind::Boolean:
      edit_.SetBool(field, value != 0);
      break;
    case FieldKind::Float:
      edit_.SetFloat(field, double(value));
      break;
    default:
      // Reached for text and byte kinds only, which setFromText stores directly, so it does not
      // come back here.
      SetAsString(field, std::to_string(value));
  }
  modified_ = true;
}

void DataTable::SetBoolean(std::size_t field, bool value) {
  checkEditing();
  if (packet_.fields[field].kind == FieldKind::Boolean) {
    edit_.SetBool(field, value);
  } else {
    // An integer field takes 1 or 0 and a text field "1" or "0", which AsBoolean reads back
    // through AsInteger.
    SetInteger(field, value ? 1 : 0);
  }
  modified_ = true;
}

void DataTable::SetFloat(std::size_t field, double value) {
  checkEditing();
  if (packet_.fields[field].kind == FieldKind::Float) {
    edit_.SetFloat(field, value);
  } else {
    SetAsString(field, FormatFloat(value));
  }
  modified_ = true;
}

void DataTable::SetBytes(std::size_t field, std::string_view bytes) {
  checkEditing();
  const FieldKind kind = packet_.fields[field].kind;
  if (kind == FieldKind::Text || kind == FieldKind::Bytes || kind == FieldKind::Verbatim) {
    edit_.SetRaw(field, bytes);
  } else {
    SetAsString(field, bytes);
  }
  modified_ = true;
}

void DataTable::SetAsString(std::size_t field, std::string_view text) {
  checkEditing();
  setFromText(field, text);
  modified_ = true;
}

// Parses by field kind. Empty text means null for integer, float and boolean fields, but stays an
// empty value in text and byte fields. Text that cannot be parsed raises an error before the
// buffer is changed.
void DataTable::setFromText(std::size_t field, std::string_view text) {
  const FieldDef& def = packet_.fields[field];
  switch (def.kind) {
    case FieldKind::Integer: {
      if (text.empty()) {
        edit_.SetNull(field);
        return;
      }
      std::int64_t v;
      if (!ParseInteger(text, v)) {
        fail("'" + std::string(text) + "' is not a valid integer value for field '" + def.name +
             "'");
      }
      // Goes through SetInteger so that typed text meets the same range check as a number.
      SetInteger(field, v);
      return;
    }
    case FieldKind::Float: {
      if (text.empty()) {
        edit_.SetNull(field);
        return;
      }
      double v;
      if (!ParseFloat(text, v)) {
        fail("'" + std::string(text) + "' is not a valid floating point value for field '" +
             def.name + "'");
      }
      edit_.SetFloat(field, v);
      return;
    }
    case FieldKind::Boolean: {
      if (text.empty()) {
        edit_.SetNull(field);
      } else if (EqualsIgnoringAsciiCase(text, "true") || EqualsIgnoringAsciiCase(text, "t") ||
                 text == "1") {
        edit_.SetBool(field, true);
      } else if (EqualsIgnoringAsciiCase(text, "false") || EqualsIgnoringAsciiCase(text, "f") ||
                 text == "0") {
        edit_.SetBool(field, false);
      } else {
        fail("'" + std::string(text) + "' is not a valid boolean value for field '" + def.name +
             "'");
      }
      return;
    }
    case FieldKind::Text:
      // A string field holds at most its width; a memo any length.
      if (def.fieldType == "string" && def.width > 0 && text.size() > std::size_t(def.width)) {
        // The width counts bytes of the stored text: 14 bytes given to a field of width 10 keep
        // their first 10. Longer input is cut without an error.
        text = text.substr(0, std::size_t(def.width));
      }
      edit_.SetRaw(field, text);
      return;
    case FieldKind::Bytes:
    case FieldKind::Verbatim:
      edit_.SetRaw(field, text);
      return;
  }
}

void DataTable::SetValues(const Record& record) {
  checkEditing();
  if (record.FieldCount() != packet_.fields.size()) fail("The record has other fields");
  edit_.Load(record);
  modified_ = true;
}

}  // namespace waybook
