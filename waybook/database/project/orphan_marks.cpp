/*
 * Finds marks that no current category owns and gathers them in one category. The search reads the
 * stored rows of both tables instead of moving cursors, because the marks cursor shows one
 * category at a time. Counting and adopting share that search, so both agree on what an orphan is.
 */
#include "database/project/orphan_marks.h"

#include <unordered_set>
#include <vector>

namespace waybook {
namespace {

std::unordered_set<std::int64_t> categoryIds(const DataTable& cats) {
  std::unordered_set<std::int64_t> ids;
  if (!cats.Active()) return ids;
  const std::size_t id = cats.Field("id");
  for (const PacketRow& row : cats.Packet().rows) {
    // The id of a deleted category must not count, or its marks would pass as owned.
    if ((row.status & kRowNotCurrent) == 0 && !row.record.IsNull(id))
      ids.insert(row.record.Int(id));
  }
  return ids;
}

std::vector<DataTable::Bookmark> orphanMarks(const DataTable& cats, const DataTable& marks) {
  std::vector<DataTable::Bookmark> orphans;
  // With the categories closed the id set would be empty and every mark would look like an orphan,
  // so none is reported.
  if (!cats.Active() || !marks.Active()) return orphans;
  const std::unordered_set<std::int64_t> ids = categoryIds(cats);
  const std::size_t category = marks.Field("categoryid");
  const PacketRows& rows = marks.Packet().rows;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if ((rows[row].status & kRowNotCurrent) != 0) continue;
    const Record& record = rows[row].record;
    if (record.IsNull(category) || !ids.contains(record.Int(category))) {
      // Bookmarks count rows from 1: row 0 has bookmark 1.
      orphans.push_back(DataTable::Bookmark(row + 1));
    }
  }
  return orphans;
}

// Moves the categories table onto the category of that name, made when missing.
std::int64_t recoveredCategory(DataTable& cats) {
  const std::size_t name = cats.Field("name");
  cats.CheckBrowseMode();
  for (cats.First(); !cats.Eof(); cats.Next()) {
    if (cats.AsString(name) == kRecoveredCategory) return cats.AsInteger(cats.Field("id"));
  }
  cats.Insert();
  cats.SetAsString(name, kRecoveredCategory);
  cats.SetBoolean(cats.Field("visible"), true);
  cats.Post();
  // The id is not set here; it is an AutoInc field, read back from the posted record.
  return cats.AsInteger(cats.Field("id"));
}

}  // namespace

std::size_t CountOrphanMarks(const DataTable& cats, const DataTable& marks) {
  return orphanMarks(cats, marks).size();
}

std::size_t AdoptOrphanMarks(DataTable& cats, DataTable& marks) {
  // Collected before the category is made: its new id could equal one that an orphan already
  // holds.
  const std::vector<DataTable::Bookmark> orphans = orphanMarks(cats, marks);
  if (orphans.empty()) return 0;
  const std::int64_t id = recoveredCategory(cats);
  const std::size_t category = marks.Field("categoryid");
  DisplaySuspension suspended(marks);
  for (DataTable::Bookmark mark : orphans) {
    marks.EditBookmark(mark);
    marks.SetInteger(category, id);
    marks.Post();
  }
  return orphans.size();
}

}  // namespace waybook
