#pragma once
// Marks dropped on a category: moved within one marks table, or copied from
// another window's marks table.

#include <cstdint>
#include <vector>

#include "database/table/data_table.h"

namespace waybook {

// Each record, in the given order, is edited: "categoryid" takes the
// category's id, and the record is posted. Records no longer presented are
// skipped. An error ends the work; the records posted before stay moved.
void MoveMarksToCategory(DataTable& marks, const std::vector<DataTable::Bookmark>& records,
                         std::int64_t categoryId);

// Each record of `source`, in the given order, becomes a new record of
// `target`: every field from the second on takes the value of the source
// field at the same position (byte for byte), "categoryid" the category's
// id, and the first field the next automatic id. The source's cursor does
// not move. An error ends the work; the records posted before stay copied.
void CopyMarksToCategory(const DataTable& source, const std::vector<DataTable::Bookmark>& records,
                         DataTable& target, std::int64_t categoryId);

}  // namespace waybook
