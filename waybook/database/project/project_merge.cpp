// Saving over tables that another program changed since they were read:
// this window's pending changes are replayed onto the tables as they are on
// disk now, and the tables then hold the result.

#include <map>
#include <optional>
#include <set>

#include "database/datapacket/datapacket_io.h"
#include "database/datapacket/message_text.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/project/table_merge.h"

namespace waybook {
namespace {

Datapacket readFromDisk(const std::filesystem::path& file) {
  try {
    FileWindow window(file);
    return ReadDatapacket(window);
  } catch (const Error& e) {
    throw SaveConflictError(
        Message(QT_TRANSLATE_NOOP("waybook",
                                  "The tables changed on disk and cannot be merged: "
                                  "'%1' cannot be read: %2"),
                {file.native(), e.what()}));
  }
}

TableMerge mergeTable(const DataTable& table, const Datapacket& onDisk,
                      const std::filesystem::path& file, const MergeRemap& remap = {},
                      const MergeKeep& keep = {}) {
  try {
    return MergePendingChanges(table.Packet(), onDisk, remap, keep);
  } catch (const MergeError& e) {
    throw SaveConflictError(Message(
        QT_TRANSLATE_NOOP("waybook", "The tables changed on disk and cannot be merged: '%1': %2"),
        {file.native(), e.what()}));
  }
}

// The id of the current record, or none.
std::optional<std::int64_t> currentId(const DataTable& table) {
  if (!table.Active() || table.IsEmpty()) return std::nullopt;
  const std::size_t id = table.Field("id");
  if (table.IsNull(id)) return std::nullopt;
  return table.AsInteger(id);
}

std::int64_t renumbered(std::int64_t id, const std::map<std::int64_t, std::int64_t>& newIds) {
  const auto found = newIds.find(id);
  return found == newIds.end() ? id : found->second;
}

// `text` names one record: "mark \"%1\"".
void nameRecords(const TableMerge& merge, const std::vector<std::int64_t>& ids, const char* text,
                 std::vector<std::string>& out) {
  const std::size_t idField = MergeIdField(merge.packet);
  long nameField = -1;
  for (std::size_t f = 0; f < merge.packet.fields.size(); ++f) {
    if (merge.packet.fields[f].name == "name") nameField = long(f);
  }
  for (std::int64_t id : ids) {
    std::string name = std::to_string(id);
    // The last version of the record holds the name it has now.
    for (auto row = merge.packet.rows.rbegin(); row != merge.packet.rows.rend(); ++row) {
      const Record& r = row->record;
      if (r.IsNull(idField) || r.Int(idField) != id) continue;
      if (nameField >= 0 && !r.IsNull(std::size_t(nameField))) {
        name = std::string(r.Raw(std::size_t(nameField)));
      }
      break;
    }
    out.push_back(Message(text, {name}));
  }
}

// The categories that current marks of the packet refer to.
std::set<std::int64_t> categoriesInUse(const Datapacket& marks, std::size_t categoryField) {
  std::set<std::int64_t> used;
  for (const PacketRow& row : marks.rows) {
    if ((row.status & kRowNotCurrent) == 0 && !row.record.IsNull(categoryField)) {
      used.insert(row.record.Int(categoryField));
    }
  }
  return used;
}

}  // namespace

void MarksProject::mergeWithDisk(SaveReport& report, const FileStamp& catsOnDisk,
                                 const FileStamp& marksOnDisk) {
  cats_.CheckBrowseMode();
  marks_.CheckBrowseMode();
  const std::filesystem::path catsFile = FProjectDir + kCategoriesFile;
  const std::filesystem::path marksFile = FProjectDir + kMarksFile;
  if (marksReindexed_) {
    throw SaveConflictError(
        Message(QT_TRANSLATE_NOOP("waybook",
                                  "The tables changed on disk and cannot be merged: the marks were "
                                  "renumbered here (Reindex), and '%1' was saved by another "
                                  "program since"),
                {marksFile.native()}));
  }
  const Datapacket catsNow = readFromDisk(catsFile);
  const Datapacket marksNow = readFromDisk(marksFile);

  TableMerge cats = mergeTable(cats_, catsNow, catsFile);
  // Marks of categories added here go to the ids those categories take now.
  const std::size_t categoryField = marks_.Field("categoryid");
  const MergeRemap remap = [&](RecordBuilder& mark) {
    if (!mark.IsNull(categoryField)) {
      mark.SetInt(categoryField, renumbered(mark.Int(categoryField), cats.newIds));
    }
  };
  TableMerge marks = mergeTable(marks_, marksNow, marksFile, remap);
  // A category deleted here that has marks after the merge (marks added to
  // it elsewhere meanwhile) stays, so that they keep their category.
  const std::set<std::int64_t> used = categoriesInUse(marks.packet, categoryField);
  const std::size_t catIdField = MergeIdField(catsNow);
  const MergeKeep keepUsed = [&](const Record& category) {
    return !category.IsNull(catIdField) && used.contains(category.Int(catIdField));
  };
  cats = mergeTable(cats_, catsNow, catsFile, {}, keepUsed);

  const std::optional<std::int64_t> category = currentId(cats_);
  const std::optional<std::int64_t> mark = currentId(marks_);
  const char* categoryText = QT_TRANSLATE_NOOP("waybook", "category \"%1\"");
  const char* markText = QT_TRANSLATE_NOOP("waybook", "mark \"%1\"");
  nameRecords(cats, cats.conflicts, categoryText, report.Conflicts);
  nameRecords(marks, marks.conflicts, markText, report.Conflicts);
  nameRecords(cats, cats.kept, categoryText, report.KeptCategories);
  cats_.Open(std::move(cats.packet));
  marks_.Open(std::move(marks.packet));
  catsStamp_ = catsOnDisk;
  marksStamp_ = marksOnDisk;
  report.Merged = true;

  if (category) cats_.LocateInteger(cats_.Field("id"), renumbered(*category, cats.newIds));
  if (mark) marks_.LocateInteger(marks_.Field("id"), renumbered(*mark, marks.newIds));
}

}  // namespace waybook
