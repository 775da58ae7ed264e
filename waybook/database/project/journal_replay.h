#pragma once
// Replaying a recovery journal onto the tables as they are on disk now,
// which may have changed since the journal was written (another program
// saved meanwhile). Records are matched as a merge on save matches them: by
// id, checked against what the record was when the change was made; a
// record whose id now names another record is found by its content when
// that is unambiguous (record_identity.h). A change whose record cannot be
// found is left out and reported, never applied to a guess.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/project/recovery_journal.h"
#include "database/table/data_table.h"

namespace waybook {

class JournalReplay {
 public:
  // The tables are open; they must outlive the replay.
  JournalReplay(DataTable& cats, DataTable& marks);

  // Applies one entry's changes through the tables' own post, delete and
  // restore, as pending changes.
  void Apply(const JournalEntry& entry);

  // Names of the records whose change was left out, in table text.
  const std::vector<std::string>& LeftOut() const { return leftOut_; }

 private:
  struct Side {
    DataTable* table = nullptr;
    std::size_t idField = 0;
    std::vector<std::size_t> identity;
    // Journal id -> id in the table, where they differ.
    std::unordered_map<std::int64_t, std::int64_t> ids;
    // Id -> bookmark of the current record, built when first needed.
    std::unordered_map<std::int64_t, DataTable::Bookmark> rows;
    bool rowsBuilt = false;
    // Identity key -> ids of the records that had it, built when a record
    // is first looked for by its content; an id whose record changed since
    // is told by checking the record.
    std::unordered_map<std::string, std::vector<std::int64_t>> byContent;
    bool contentBuilt = false;
    std::int64_t nextId = 0;
  };

  void applyChange(const JournalChange& change);
  // The record's values as they are meant in this table: its category id
  // taken through the categories' new ids.
  Record mapped(const Record& record, bool marks) const;
  // The bookmark of the record the journal's `before` was, or none.
  DataTable::Bookmark find(Side& side, const Record& before);
  void buildRows(Side& side);
  void buildContent(Side& side);
  // The record now holds these values: it is found by them from now on.
  void noteContent(Side& side, std::int64_t id, DataTable::Bookmark row);
  std::string nameOf(const Side& side, const Record& record) const;

  Side cats_;
  Side marks_;
  std::vector<std::string> leftOut_;
};

}  // namespace waybook
