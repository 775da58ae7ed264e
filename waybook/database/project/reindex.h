#pragma once
// Renumbering the marks.

namespace waybook {

class DataTable;

// Gives every row of the marks table's data, in storage order, the id 0, 1,
// 2... and sets the next id to the number of rows. Older versions and
// deleted rows of pending changes are numbered like the others; the
// pending changes stay pending. The table is given its data anew from the
// edited text, so it presents the current category's marks from the first.
// The display stays suspended throughout and is resumed also on error. A
// closed table is left alone.
void ReindexMarks(DataTable& marks);

}  // namespace waybook
