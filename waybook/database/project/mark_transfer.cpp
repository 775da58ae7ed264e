/*
 * Changes many marks at once and copies marks between tables. The Set and Move functions look up
 * their fields once and hand EditMarks a small edit, which it runs on every listed record that is
 * still current, between EditBookmark and Post. CopyMarksToCategory inserts new records instead,
 * field by field through copyValue. Both paths work inside an EditBatch and cancel the open edit
 * before an error leaves.
 */
#include "database/project/mark_transfer.h"

#include <string>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"

namespace waybook {
namespace {

// Sets a field of the target's edit buffer to a value of a source record.
// Values of the same kind are copied as stored; others go through text.
void copyValue(const DataTable& source, const Record& record, std::size_t field,
               DataTable& target) {
  if (record.IsNull(field)) {
    target.SetNull(field);
    return;
  }
  const FieldKind from = source.FieldAt(field).kind;
  if (from != target.FieldAt(field).kind) {
    target.SetAsString(field, source.DisplayText(record, field));
    return;
  }
  switch (from) {
    case FieldKind::Integer:
      target.SetInteger(field, record.Int(field));
      return;
    case FieldKind::Boolean:
      target.SetBoolean(field, record.Bool(field));
      return;
    case FieldKind::Float:
      target.SetFloat(field, record.Float(field));
      return;
    case FieldKind::Text:
    case FieldKind::Bytes:
    case FieldKind::Verbatim:
      target.SetBytes(field, record.Raw(field));
      return;
  }
}

}  // namespace

// Returns the bookmarks as they are after the edits, since a bookmark in `records` may no longer
// name the current row. Records that aren't current are skipped, so the result may be shorter than
// the list.
MarksChanged EditMarks(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                       const std::function<void(DataTable&)>& edit) {
  MarksChanged result;
  result.records.reserve(records.size());
  DataTable::Bookmark current = DataTable::kNoBookmark;
  DataTable::Bookmark currentAfter = DataTable::kNoBookmark;
  {
    EditBatch batch(marks);
    // The table's position is noted first, so that it can follow its record if that one is stored
    // anew.
    current = currentAfter = marks.GetBookmark();
    try {
      for (DataTable::Bookmark record : records) {
        if (!marks.IsCurrent(record)) continue;
        // Counted before the edit: with 40 rows, a count above 40 after Post means the record is
        // now bookmark 41.
        const std::size_t rows = marks.Packet().rows.size();
        marks.EditBookmark(record);
        edit(marks);
        marks.Post();
        // A changed record is stored anew at the end of the rows.
        const DataTable::Bookmark after =
            marks.Packet().rows.size() > rows ? DataTable::Bookmark(rows + 1) : record;
        // A record for which Post added no row keeps its bookmark and is not counted.
        if (after != record) ++result.changed;
        if (record == current) currentAfter = after;
        result.records.push_back(after);
      }
    } catch (...) {
      marks.Cancel();
      throw;
    }
  }
  // Done after the batch has ended, and only when the record at the table's position was stored
  // anew.
  if (currentAfter != current) marks.GotoBookmark(currentAfter);
  return result;
}

MarksChanged MoveMarksToCategory(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                                 std::int64_t categoryId) {
  const std::size_t category = marks.Field("categoryid");
  return EditMarks(marks, records, [&](DataTable& t) { t.SetInteger(category, categoryId); });
}

MarksChanged SetMarksIcon(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                          const std::optional<std::string>& picname) {
  const std::size_t field = marks.Field("picname");
  return EditMarks(marks, records, [&](DataTable& t) {
    if (picname) {
      t.SetAsString(field, *picname);
    } else {
      t.SetNull(field);
    }
  });
}

MarksChanged SetMarksVisible(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                             bool visible) {
  const std::size_t field = marks.Field("visible");
  return EditMarks(marks, records, [&](DataTable& t) { t.SetBoolean(field, visible); });
}

MarksChanged SetMarksScales(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                            std::optional<std::int64_t> scale1,
                            std::optional<std::int64_t> scale2) {
  const std::size_t field1 = marks.Field("scale1");
  const std::size_t field2 = marks.Field("scale2");
  return EditMarks(marks, records, [&](DataTable& t) {
    // A missing scale leaves that field as it is, unlike a missing icon name, which sets null.
    if (scale1) t.SetInteger(field1, *scale1);
    if (scale2) t.SetInteger(field2, *scale2);
  });
}

void CopyMarksToCategory(const DataTable& source, const std::vector<DataTable::Bookmark>& records,
                         DataTable& target, std::int64_t categoryId) {
  const std::size_t category = target.Field("categoryid");
  EditBatch batch(target);
  for (DataTable::Bookmark bookmark : records) {
    if (!source.IsCurrent(bookmark)) continue;
    const Record& record = source.RecordAt(bookmark);
    target.Insert();
    try {
      // Field 0 is not copied, so the new record keeps what Insert gave it there. The rest match
      // by position, not by name.
      for (std::size_t field = 1; field < target.FieldCount(); ++field) {
        if (field >= source.FieldCount()) {
          throw Error(
              Message(QT_TRANSLATE_NOOP("waybook",
                                        "%1: the dropped marks have fewer fields than this table"),
                      {target.Name()}));
        }
        copyValue(source, record, field, target);
      }
      // Comes after the loop, which would otherwise overwrite it with the source record's own
      // category.
      target.SetInteger(category, categoryId);
      target.Post();
    } catch (...) {
      target.Cancel();
      throw;
    }
  }
}

}  // namespace waybook
