#pragma once
// The two tables of a marks database: categories and marks.

#include <cstdint>
#include <vector>

#include "database/datapacket/field_def.h"

namespace waybook {

class DataTable;

inline constexpr const char* kCategoriesFile = "Categorymarks.sml";
inline constexpr const char* kMarksFile = "marks.sml";

// Sets the required fields and the index order "name;id".
void ConfigureCategoriesTable(DataTable& cats);
// Sets the required fields, the order "categoryid;scale1;name" and the link
// to the categories table (the marks of the current category).
void ConfigureMarksTable(DataTable& marks, DataTable& cats);

// Makes a mark's category current, then the mark (a current record, in
// whatever category); false when the mark is not presented then.
bool GoToMarkRecord(DataTable& cats, DataTable& marks, std::uint32_t mark);

// The field definitions of new tables, as the viewer writes them.
std::vector<FieldDef> CategoriesFieldDefs();
std::vector<FieldDef> MarksFieldDefs();

}  // namespace waybook
