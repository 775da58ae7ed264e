#pragma once
// Replaying one table's pending changes onto a newer version of its file,
// which another program wrote while this one held the table: records are
// matched by id; inserted records take fresh ids from the newer version's
// automatic ids; where both sides changed a record, this side's values win.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/datapacket/datapacket.h"
#include "database/datapacket/error.h"

namespace waybook {

// The tables cannot be merged: their fields differ, or records have no id.
class MergeError : public Error {
 public:
  using Error::Error;
};

// The table on disk was renumbered since it was read, and a changed record
// cannot be found in it by its content (see record_identity.h).
class RenumberedError : public MergeError {
 public:
  using MergeError::MergeError;
};

struct TableMerge {
  // The newer version with the pending changes as its change log.
  Datapacket packet;
  // Inserted records: their id here -> their id in `packet`.
  std::map<std::int64_t, std::int64_t> newIds;
  // Records both sides changed (or the other side deleted while this side
  // changed them): their ids in `packet`.
  std::vector<std::int64_t> conflicts;
  // Records deleted here that were kept (see MergeKeep): their ids.
  std::vector<std::int64_t> kept;
};

// Changes the values of a record before it goes into the newer version
// (ids of other tables that changed with the merge).
using MergeRemap = std::function<void(RecordBuilder& record)>;
// True when a record deleted here is to stay, as it is on disk.
using MergeKeep = std::function<bool(const Record& onDisk)>;

// The id field: the automatic one, else a field named "id". Throws MergeError.
std::size_t MergeIdField(const Datapacket& packet);

// `ours` is the table as held, with its pending changes; `theirs` the table as
// it is now on disk. A changed record is the record of its id on disk unless
// the table was renumbered since (a record read here stands on disk under
// another id): then it is found by its content, or RenumberedError is thrown
// when its content does not tell it apart. Throws MergeError when the two
// have other fields.
TableMerge MergePendingChanges(const Datapacket& ours, const Datapacket& theirs,
                               const MergeRemap& remap = {}, const MergeKeep& keep = {});

}  // namespace waybook
