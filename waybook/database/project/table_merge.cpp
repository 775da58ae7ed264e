#include "database/project/table_merge.h"

#include <algorithm>
#include <unordered_map>

#include "database/datapacket/message_text.h"
#include "database/project/record_identity.h"

namespace waybook {
namespace {

bool sameValue(const Record& a, const Record& b, std::size_t field) {
  if (a.IsNull(field) || b.IsNull(field)) return a.IsNull(field) == b.IsNull(field);
  return a.Raw(field) == b.Raw(field);
}

void checkSameFields(const Datapacket& ours, const Datapacket& theirs) {
  if (ours.fields.size() != theirs.fields.size()) {
    throw MergeError(
        Message(QT_TRANSLATE_NOOP("waybook", "the table on disk has %1 fields instead of %2"),
                {std::to_string(theirs.fields.size()), std::to_string(ours.fields.size())}));
  }
  for (std::size_t f = 0; f < ours.fields.size(); ++f) {
    const FieldDef& a = ours.fields[f];
    const FieldDef& b = theirs.fields[f];
    if (a.name != b.name || a.fieldType != b.fieldType || a.subType != b.subType ||
        a.width != b.width) {
      throw MergeError(Message(
          QT_TRANSLATE_NOOP("waybook", "field '%1' is defined otherwise on disk"), {a.name}));
    }
  }
}

// The net pending change of one record: the version it had when the table
// was read (`base`, none for a record inserted since) and its last version
// (`last`, none when it was deleted).
struct NetChange {
  const Record* base = nullptr;
  const Record* last = nullptr;
  // The id of the record on disk that `base` is (its own id unless the
  // table was renumbered meanwhile).
  std::int64_t diskId = 0;
};

std::vector<NetChange> netChanges(const Datapacket& packet) {
  const std::size_t n = packet.rows.size();
  std::vector<std::uint32_t> previous(n, 0);  // 1-based, 0 for none
  for (const ChangeEntry& e : packet.changeLog) {
    if (e.action == kChangeModify && e.row >= 1 && e.row <= n && e.previous <= n) {
      previous[e.row - 1] = e.previous;
    }
  }
  std::vector<NetChange> changes;
  for (std::size_t row = 0; row < n; ++row) {
    const PacketRow& last = packet.rows[row];
    if (last.status & (kRowOriginal | kRowUnused)) continue;  // superseded
    std::size_t first = row;
    for (std::size_t guard = 0; previous[first] != 0 && guard < n; ++guard) {
      first = previous[first] - 1;
    }
    const PacketRow& base = packet.rows[first];
    const bool inserted = (base.status & kRowNew) != 0;
    const bool deleted = (last.status & kRowDeleted) != 0;
    if (inserted && deleted) continue;
    if (!inserted && !deleted && first == row) continue;  // never changed
    changes.push_back({inserted ? nullptr : &base.record, deleted ? nullptr : &last.record, 0});
  }
  return changes;
}

// The newer version as a table without pending changes: its current rows in
// the order a merge of its own change log gives them.
Datapacket settled(const Datapacket& theirs) {
  Datapacket packet;
  packet.fields = theirs.fields;
  packet.autoIncValue = theirs.autoIncValue;
  packet.params = theirs.params;
  packet.arena = theirs.arena;
  const std::vector<std::uint32_t> order = MergedRowOrder(theirs);
  packet.rows.reserve(order.size());
  for (std::uint32_t row : order) packet.rows.push_back({theirs.rows[row].record, 0});
  return packet;
}

class Replay {
 public:
  Replay(Datapacket packet, std::size_t idField, const MergeRemap& remap, const MergeKeep& keep)
      : idField_(idField), remap_(remap), keep_(keep) {
    result_.packet = std::move(packet);
    Datapacket& p = result_.packet;
    std::int64_t next = 1;
    for (std::size_t row = 0; row < p.rows.size(); ++row) {
      const Record& r = p.rows[row].record;
      if (r.IsNull(idField_)) continue;
      rowById_.emplace(r.Int(idField_), row);
      next = std::max(next, r.Int(idField_) + 1);
    }
    nextId_ = std::max(next, p.autoIncValue.value_or(next));
  }

  void Apply(const NetChange& change) {
    if (change.base == nullptr) return insert(*change.last, nullptr);
    const std::int64_t id = change.diskId;
    const auto found = rowById_.find(id);
    if (found == rowById_.end()) {
      // Gone on disk: a deletion is done; an edit brings the record back.
      if (change.last != nullptr) {
        insert(*change.last, &id);
        result_.conflicts.push_back(id);
      }
      return;
    }
    if (change.last == nullptr) {
      if (keep_ && keep_(p().rows[found->second].record)) {
        result_.kept.push_back(id);
        return;
      }
      return remove(found->second);
    }
    modify(found->second, *change.base, *change.last);
  }

  TableMerge Take() {
    result_.packet.autoIncValue = nextId_;
    return std::move(result_);
  }

 private:
  Datapacket& p() { return result_.packet; }

  Record remapped(RecordBuilder& builder) {
    if (remap_) remap_(builder);
    return builder.Build();
  }

  void insert(const Record& record, const std::int64_t* keepId) {
    Datapacket& p = result_.packet;
    RecordBuilder builder;
    builder.Load(record);
    const std::int64_t id = keepId ? *keepId : nextId_++;
    if (!keepId) result_.newIds.emplace(record.Int(idField_), id);
    builder.SetInt(idField_, id);
    p.rows.push_back({remapped(builder), kRowNew});
    p.changeLog.push_back({std::uint32_t(p.rows.size()), 0, kChangeInsert});
  }

  void remove(std::size_t row) {
    Datapacket& p = result_.packet;
    p.rows[row].status = std::uint8_t(p.rows[row].status | kRowDeleted);
    p.changeLog.push_back({std::uint32_t(row + 1), 0, kChangeDelete});
  }

  // Only the fields this side changed are taken, so that the other side's
  // changes to the rest of the record stay.
  void modify(std::size_t row, const Record& base, const Record& last) {
    Datapacket& p = result_.packet;
    const Record disk = p.rows[row].record;
    RecordBuilder ours;
    ours.Load(last);
    if (remap_) remap_(ours);
    const Record wanted = ours.Build();
    RecordBuilder builder;
    builder.Load(disk);
    bool conflict = false;
    for (std::size_t f = 0; f < p.fields.size(); ++f) {
      if (sameValue(base, last, f)) continue;
      if (!sameValue(disk, base, f) && !sameValue(disk, wanted, f)) conflict = true;
      if (wanted.IsNull(f)) {
        builder.SetNull(f);
      } else {
        builder.SetRaw(f, wanted.Raw(f));
      }
    }
    if (conflict) result_.conflicts.push_back(disk.Int(idField_));
    Record updated = builder.Build();
    if (updated == disk) return;
    p.rows[row].status = std::uint8_t(p.rows[row].status | kRowOriginal);
    p.rows.push_back({std::move(updated), kRowModified});
    p.changeLog.push_back({std::uint32_t(p.rows.size()), std::uint32_t(row + 1), kChangeModify});
  }

  std::size_t idField_;
  const MergeRemap& remap_;
  const MergeKeep& keep_;
  TableMerge result_;
  std::unordered_map<std::int64_t, std::size_t> rowById_;
  std::int64_t nextId_ = 1;
};

// Finds for every changed record the record on disk it is. Ids are trusted
// while no record read here stands on disk under another id; once one does
// (the table was renumbered since it was read), every changed record is
// found by its content, and one that content does not tell apart stops the
// merge: applying it by id could change another record.
void findDiskRecords(const Datapacket& ours, const Datapacket& theirs, std::size_t idField,
                     std::vector<NetChange>& changes) {
  bool anyOnDisk = false;
  for (NetChange& change : changes) {
    if (change.base) change.diskId = change.base->Int(idField);
    anyOnDisk = anyOnDisk || change.base != nullptr;
  }
  const std::vector<std::size_t> identity = IdentityFields(ours.fields);
  if (identity.empty() || !anyOnDisk) return;
  std::unordered_map<std::int64_t, const Record*> diskById;
  for (const PacketRow& row : theirs.rows) {
    if (!row.record.IsNull(idField)) diskById.emplace(row.record.Int(idField), &row.record);
  }
  // The records as read here: those never changed, and the first versions of the changed.
  std::vector<const Record*> read;
  for (const PacketRow& row : ours.rows) {
    if (row.status == 0) read.push_back(&row.record);
  }
  for (const NetChange& change : changes) {
    if (change.base) read.push_back(change.base);
  }
  // Only records that no longer stand on disk under their id as they were
  // read are looked for by their content (the keys are built only then).
  std::vector<const Record*> elsewhereCandidates;
  for (const Record* r : read) {
    if (r->IsNull(idField)) continue;
    const auto same = diskById.find(r->Int(idField));
    if (same == diskById.end() || !SameIdentity(*same->second, *r, identity)) {
      elsewhereCandidates.push_back(r);
    }
  }
  if (elsewhereCandidates.empty()) return;
  std::unordered_map<std::string, std::vector<std::int64_t>> diskByContent;
  for (const PacketRow& row : theirs.rows) {
    if (row.record.IsNull(idField)) continue;
    diskByContent[IdentityKey(row.record, identity)].push_back(row.record.Int(idField));
  }
  const bool moved = std::any_of(
      elsewhereCandidates.begin(), elsewhereCandidates.end(),
      [&](const Record* r) { return diskByContent.contains(IdentityKey(*r, identity)); });
  if (!moved) return;
  std::unordered_map<std::string, std::size_t> readByContent;
  for (const Record* r : read) {
    if (!r->IsNull(idField)) ++readByContent[IdentityKey(*r, identity)];
  }
  for (NetChange& change : changes) {
    if (!change.base) continue;
    const std::string key = IdentityKey(*change.base, identity);
    const auto found = diskByContent.find(key);
    if (found == diskByContent.end() || found->second.size() != 1 || readByContent[key] != 1) {
      throw RenumberedError(Message(
          QT_TRANSLATE_NOOP("waybook",
                            "the records were renumbered elsewhere since they were read, and a "
                            "record changed here (id %1) cannot be told apart by its content"),
          {std::to_string(change.base->Int(idField))}));
    }
    change.diskId = found->second.front();
  }
}

}  // namespace

std::size_t MergeIdField(const Datapacket& packet) {
  for (std::size_t f = 0; f < packet.fields.size(); ++f) {
    if (packet.fields[f].IsAutoInc()) return f;
  }
  for (std::size_t f = 0; f < packet.fields.size(); ++f) {
    if (packet.fields[f].name == "id" && packet.fields[f].kind == FieldKind::Integer) return f;
  }
  throw MergeError(Message(QT_TRANSLATE_NOOP("waybook", "the table has no id field")));
}

TableMerge MergePendingChanges(const Datapacket& ours, const Datapacket& theirs,
                               const MergeRemap& remap, const MergeKeep& keep) {
  checkSameFields(ours, theirs);
  const std::size_t idField = MergeIdField(ours);
  std::vector<NetChange> changes = netChanges(ours);
  for (const NetChange& change : changes) {
    const Record* any = change.base ? change.base : change.last;
    if (any->IsNull(idField)) {
      throw MergeError(Message(QT_TRANSLATE_NOOP("waybook", "a changed record has no id")));
    }
  }
  Datapacket now = settled(theirs);
  findDiskRecords(ours, now, idField, changes);
  Replay replay(std::move(now), idField, remap, keep);
  // Inserted records keep their order: their new ids follow the old ones'.
  std::vector<const NetChange*> inserts;
  for (const NetChange& change : changes) {
    if (change.base == nullptr) {
      inserts.push_back(&change);
    } else {
      replay.Apply(change);
    }
  }
  std::stable_sort(inserts.begin(), inserts.end(), [&](const NetChange* a, const NetChange* b) {
    return a->last->Int(idField) < b->last->Int(idField);
  });
  for (const NetChange* change : inserts) replay.Apply(*change);
  return replay.Take();
}

}  // namespace waybook
