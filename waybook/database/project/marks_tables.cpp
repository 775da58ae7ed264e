/*
 * Sets up the categories and marks tables so that the marks table presents the marks of the
 * category on which the categories table stands. The Configure functions state the fields, order
 * and link of a table in memory; the FieldDefs functions give the same fields, in the same order,
 * for writing new tables. A field added or renamed in one list has to change in the other.
 */
#include "database/project/marks_tables.h"

#include "database/table/data_table.h"

namespace waybook {

void ConfigureCategoriesTable(DataTable& cats) {
  cats.SetExpectedFields({{"id", "AutoInc"},
                          {"name", "String"},
                          {"visible", "Boolean"},
                          {"AfterScale", "SmallInt"},
                          {"BeforeScale", "SmallInt"}});
  // The id settles the order of equal names: two categories of one name with ids 3 and 7 stand in
  // that order.
  cats.SetIndexFieldNames("name;id");
}

void ConfigureMarksTable(DataTable& marks, DataTable& cats) {
  marks.SetExpectedFields({{"id", "AutoInc"},
                           {"name", "String"},
                           {"descr", "Memo"},
                           {"scale1", "Integer"},
                           {"scale2", "Integer"},
                           {"lonlatarr", "Blob"},
                           {"lonL", "Float"},
                           {"latT", "Float"},
                           {"LonR", "Float"},
                           {"LatB", "Float"},
                           {"color1", "Integer"},
                           {"color2", "Integer"},
                           {"visible", "Boolean"},
                           {"picname", "String"},
                           {"categoryid", "Integer"}});
  // The link's own field comes first, so the marks of one category lie together, sorted by scale1
  // and then by name.
  marks.SetIndexFieldNames("categoryid;scale1;name");
  marks.SetMasterSource(&cats, "id", "categoryid");
}

// The category has to move first, since the link hides marks of other categories from
// GotoBookmark. RecordAt reads the mark by its bookmark whichever category is current. A null
// category leaves the categories table where it stands, and the result is that of GotoBookmark
// alone.
bool GoToMarkRecord(DataTable& cats, DataTable& marks, std::uint32_t mark) {
  const Record& record = marks.RecordAt(mark);
  const std::size_t category = marks.Field("categoryid");
  if (!record.IsNull(category)) cats.LocateInteger(cats.Field("id"), record.Int(category));
  return marks.GotoBookmark(mark);
}

std::vector<FieldDef> CategoriesFieldDefs() {
  return {MakeFieldDef("id", "i4", 0, "Autoinc", true), MakeFieldDef("name", "string", 256),
          MakeFieldDef("visible", "boolean"), MakeFieldDef("AfterScale", "i2"),
          MakeFieldDef("BeforeScale", "i2")};
}

std::vector<FieldDef> MarksFieldDefs() {
  return {MakeFieldDef("id", "i4", 0, "Autoinc", true),
          MakeFieldDef("name", "string", 255),
          MakeFieldDef("descr", "bin.hex", 1, "Text"),
          MakeFieldDef("scale1", "i4"),
          MakeFieldDef("scale2", "i4"),
          MakeFieldDef("lonlatarr", "bin.hex", 0, "Binary"),
          MakeFieldDef("lonL", "r8"),
          MakeFieldDef("latT", "r8"),
          MakeFieldDef("LonR", "r8"),
          MakeFieldDef("LatB", "r8"),
          MakeFieldDef("color1", "i4"),
          MakeFieldDef("color2", "i4"),
          MakeFieldDef("visible", "boolean"),
          MakeFieldDef("picname", "string", 20),
          MakeFieldDef("categoryid", "i4")};
}

}  // namespace waybook
