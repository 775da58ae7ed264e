/*
 * Replays journal entries onto two open tables, categories and marks. Entries must come in journal
 * order, because each can add to the id maps that later ones rely on: find and mapped translate
 * journal ids through ids, and rows leads from a table id to its bookmark. Marks follow a category
 * that got a new id through cats_.ids. The row and content indexes are built on first use and then
 * kept in step by applyChange. A change that can't be placed is noted in leftOut_, except a delete
 * that finds no record.
 */
#include "database/project/journal_replay.h"

#include <algorithm>
#include <optional>

#include "database/project/record_identity.h"
#include "database/project/reindex.h"

namespace waybook {
namespace {

// Null equals only null: a null and an empty value count as different.
bool sameValue(const Record& a, const Record& b, std::size_t field) {
  if (a.IsNull(field) || b.IsNull(field)) return a.IsNull(field) == b.IsNull(field);
  return a.Raw(field) == b.Raw(field);
}

}  // namespace

JournalReplay::JournalReplay(DataTable& cats, DataTable& marks) {
  for (auto [side, table] : {std::pair{&cats_, &cats}, std::pair{&marks_, &marks}}) {
    side->table = table;
    side->idField = table->Field("id");
    side->identity = IdentityFields(table->Packet().fields);
  }
}

void JournalReplay::Apply(const JournalEntry& entry) {
  if (entry.type == JournalEntry::Type::Renumbering) {
    // The ids the journal names from here on are those of the renumbering.
    ReindexMarks(*marks_.table);
    // The row and content indexes still hold the old ids, so they are dropped and rebuilt at the
    // next change that needs them. The category maps stay, since marks still refer to categories
    // through them.
    marks_.ids.clear();
    marks_.rows.clear();
    marks_.rowsBuilt = false;
    marks_.byContent.clear();
    marks_.contentBuilt = false;
    return;
  }
  EditBatch catsBatch(*cats_.table);
  EditBatch marksBatch(*marks_.table);
  for (const JournalChange& change : entry.changes) applyChange(change);
}

void JournalReplay::buildRows(Side& side) {
  if (side.rowsBuilt) return;
  side.rowsBuilt = true;
  const DataTable& table = *side.table;
  const std::size_t rows = table.Packet().rows.size();
  // nextId ends up no lower than the table's counter and above every id in use: counter 10 and
  // highest id 14 give 15.
  side.nextId = table.Packet().autoIncValue.value_or(0);
  for (DataTable::Bookmark b = 1; b <= rows; ++b) {
    if (!table.IsCurrent(b) || table.RecordAt(b).IsNull(side.idField)) continue;
    const std::int64_t id = table.RecordAt(b).Int(side.idField);
    side.rows[id] = b;
    side.nextId = std::max(side.nextId, id + 1);
  }
}

void JournalReplay::buildContent(Side& side) {
  buildRows(side);
  if (side.contentBuilt) return;
  // Set before the loop, because noteContent does nothing while it is false.
  side.contentBuilt = true;
  for (const auto& [id, row] : side.rows) noteContent(side, id, row);
}

// Older keys of the same id are left in place, so a key may list ids whose record has moved on;
// find checks each candidate against the table.
void JournalReplay::noteContent(Side& side, std::int64_t id, DataTable::Bookmark row) {
  if (!side.contentBuilt) return;
  side.byContent[IdentityKey(side.table->RecordAt(row), side.identity)].push_back(id);
}

Record JournalReplay::mapped(const Record& record, bool marks) const {
  if (!marks || cats_.ids.empty() || record.FieldCount() == 0) return record;
  const long field = marks_.table->FindField("categoryid");
  if (field < 0 || record.IsNull(std::size_t(field))) return record;
  const auto renamed = cats_.ids.find(record.Int(std::size_t(field)));
  if (renamed == cats_.ids.end()) return record;
  RecordBuilder builder;
  builder.Load(record);
  builder.SetInt(std::size_t(field), renamed->second);
  return builder.Build();
}

DataTable::Bookmark JournalReplay::find(Side& side, const Record& before) {
  buildRows(side);
  const DataTable& table = *side.table;
  const Record wanted = mapped(before, &side == &marks_);
  const std::int64_t journalId = before.Int(side.idField);
  const auto renumbered = side.ids.find(journalId);
  const std::int64_t id = renumbered == side.ids.end() ? journalId : renumbered->second;
  if (const auto row = side.rows.find(id);
      row != side.rows.end() && SameIdentity(table.RecordAt(row->second), wanted, side.identity)) {
    return row->second;
  }
  // The id names another record now, or none: the record's content tells,
  // when exactly one record has it.
  buildContent(side);
  const auto candidates = side.byContent.find(IdentityKey(wanted, side.identity));
  if (candidates == side.byContent.end()) return DataTable::kNoBookmark;
  std::optional<std::pair<std::int64_t, DataTable::Bookmark>> match;
  for (const std::int64_t otherId : candidates->second) {
    const auto row = side.rows.find(otherId);
    if (row == side.rows.end() || !SameIdentity(table.RecordAt(row->second), wanted, side.identity))
      continue;  // deleted or changed since
    // The same id may be listed twice, as when a record changed and changed back; only a second,
    // different id makes the match ambiguous.
    if (match && match->first != otherId) return DataTable::kNoBookmark;
    match.emplace(otherId, row->second);
  }
  if (!match) return DataTable::kNoBookmark;
  // Later changes that name this journal id now go straight to the row.
  side.ids[journalId] = match->first;
  return match->second;
}

std::string JournalReplay::nameOf(const Side& side, const Record& record) const {
  const long name = side.table->FindField("name");
  if (name >= 0 && !record.IsNull(std::size_t(name))) {
    return std::string(record.Raw(std::size_t(name)));
  }
  return "id " + std::to_string(record.Int(side.idField));
}

void JournalReplay::applyChange(const JournalChange& change) {
  Side& side = change.marks ? marks_ : cats_;
  DataTable& table = *side.table;
  // A journal of a table with other fields: nothing of it can be placed.
  const Record& any = change.kind == RecordChange::Kind::Delete ? change.before : change.after;
  // Values are matched by field position, so the counts must agree; a modify needs this of both
  // its records.
  const bool fits =
      any.FieldCount() == table.FieldCount() && (change.kind != RecordChange::Kind::Modify ||
                                                 change.before.FieldCount() == table.FieldCount());
  if (!fits) {
    leftOut_.push_back("(a record with other fields)");
    return;
  }
  if (change.kind == RecordChange::Kind::Insert) {
    buildRows(side);
    Record values = mapped(change.after, change.marks);
    const std::int64_t journalId = values.Int(side.idField);
    if (side.rows.contains(journalId)) {
      // Another program gave the id to a record meanwhile.
      const std::int64_t id =
          std::max(side.nextId, table.Packet().autoIncValue.value_or(side.nextId));
      RecordBuilder builder;
      builder.Load(values);
      builder.SetInt(side.idField, id);
      values = builder.Build();
      // With id 7 taken and both nextId and the counter at 12, the record is stored as 12, and
      // ids[7] = 12 leads later changes of 7 to it.
      side.ids[journalId] = id;
    }
    const std::int64_t id = values.Int(side.idField);
    side.rows[id] = table.Restore(values);
    noteContent(side, id, side.rows[id]);
    side.nextId = std::max(side.nextId, id + 1);
    return;
  }

  const DataTable::Bookmark row = find(side, change.before);
  if (change.kind == RecordChange::Kind::Delete) {
    if (row == DataTable::kNoBookmark) return;  // gone already
    // The id comes from the table, as it may differ from the journal's. byContent keeps it, and
    // find skips it for want of a row.
    side.rows.erase(table.RecordAt(row).Int(side.idField));
    table.DeleteBookmark(row);
    return;
  }
  if (row == DataTable::kNoBookmark) {
    leftOut_.push_back(nameOf(side, change.after));
    return;
  }
  // Only the fields the change changed are taken: the rest of the record
  // stays as it is on disk.
  const Record base = mapped(change.before, change.marks);
  const Record wanted = mapped(change.after, change.marks);
  const Record& now = table.RecordAt(row);
  RecordBuilder builder;
  builder.Load(now);
  for (std::size_t f = 0; f < table.FieldCount(); ++f) {
    // The id field is passed over because the table may hold the record under another id than the
    // journal.
    if (f == side.idField || sameValue(base, wanted, f)) continue;
    if (wanted.IsNull(f)) {
      builder.SetNull(f);
    } else {
      builder.SetRaw(f, wanted.Raw(f));
    }
  }
  const Record updated = builder.Build();
  if (updated == now) return;
  const std::size_t rows = table.Packet().rows.size();
  table.EditBookmark(row);
  table.SetValues(updated);
  table.Post();
  const std::size_t after = table.Packet().rows.size();
  const std::int64_t id = updated.Int(side.idField);
  // Post may store the changed record as a new last row: going from 40 rows to 41 makes its
  // bookmark 41. Otherwise the old bookmark still holds.
  side.rows[id] = after > rows ? DataTable::Bookmark(after) : row;
  noteContent(side, id, side.rows[id]);
}

}  // namespace waybook
