#pragma once
// Many marks changed at once: dropped on a category (moved within one marks
// table, or copied from another window's marks table), or given an icon,
// visibility or scales. Each runs as one batch of the table, so
// that a hundred thousand records cost about as much as one pass over it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/table/data_table.h"

namespace waybook {

// What a change of many marks did.
struct MarksChanged {
  // The records acted on as they stand after, in the given order: a changed
  // record is stored anew under another bookmark; a deleted one is left out.
  std::vector<DataTable::Bookmark> records;
  // How many of them changed (a record given the values it had stays as it is).
  std::size_t changed = 0;
};

// Each current record of `records`, in the given order, is edited: `edit`
// sets values of the table's edit buffer, and the record is posted. Records
// no longer current are skipped. The current record stays current when it
// is still presented. An error ends the work: the record being edited is
// left as it was, the records posted before stay changed.
MarksChanged EditMarks(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                       const std::function<void(DataTable&)>& edit);

// "categoryid" takes the category's id (see EditMarks).
MarksChanged MoveMarksToCategory(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                                 std::int64_t categoryId);
// "picname" takes the icon's name (table text), or null for none.
MarksChanged SetMarksIcon(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                          const std::optional<std::string>& picname);
// "visible" takes the value.
MarksChanged SetMarksVisible(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                             bool visible);
// "scale1" and "scale2" take the values given; a value not given is kept.
MarksChanged SetMarksScales(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                            std::optional<std::int64_t> scale1, std::optional<std::int64_t> scale2);

// Each current record of `source`, in the given order, becomes a new record
// of `target`: every field from the second on takes the value of the source
// field at the same position (byte for byte), "categoryid" the category's
// id, and the first field the next automatic id. Records no longer current
// are skipped. The source's cursor does not move. An error ends the work;
// the records posted before stay copied.
void CopyMarksToCategory(const DataTable& source, const std::vector<DataTable::Bookmark>& records,
                         DataTable& target, std::int64_t categoryId);

}  // namespace waybook
