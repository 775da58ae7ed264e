#include "database/project/mark_transfer.h"

#include <string>

#include "database/datapacket/error.h"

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

void MoveMarksToCategory(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                         std::int64_t categoryId) {
  const std::size_t category = marks.Field("categoryid");
  for (DataTable::Bookmark record : records) {
    if (!marks.GotoBookmark(record)) continue;
    marks.Edit();
    marks.SetInteger(category, categoryId);
    marks.Post();
  }
}

void CopyMarksToCategory(const DataTable& source, const std::vector<DataTable::Bookmark>& records,
                         DataTable& target, std::int64_t categoryId) {
  const std::size_t category = target.Field("categoryid");
  target.CheckBrowseMode();
  for (DataTable::Bookmark bookmark : records) {
    const int position = source.PresentedIndexOf(bookmark);
    if (position < 0) continue;
    const Record& record = source.PresentedRecord(position);
    target.Insert();
    try {
      for (std::size_t field = 1; field < target.FieldCount(); ++field) {
        if (field >= source.FieldCount()) {
          throw Error(target.Name() + ": the dropped marks have fewer fields than this table");
        }
        copyValue(source, record, field, target);
      }
      target.SetInteger(category, categoryId);
      target.Post();
    } catch (...) {
      target.Cancel();
      throw;
    }
  }
}

}  // namespace waybook
