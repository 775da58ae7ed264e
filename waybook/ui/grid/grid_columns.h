#pragma once
// The columns the two grids show, in order.

#include <string>
#include <vector>

namespace waybook {

struct GridColumn {
  std::string field;  // the field shown; also the column title
  int width = 0;      // pixels
  bool shown = true;
  // Characters of the field's text that the cell shows; 0 for the whole
  // text. A shortened column is not edited in the cell.
  int textLimit = 0;
  // What the field means, for the title's tooltip (UTF-8).
  const char* meaning = "";
};

// "id", "name", "visible", "AfterScale", "BeforeScale".
std::vector<GridColumn> CategoryGridColumns();
// The name of each mark's category: no field of the table; shown, as the
// leftmost column, while the marks grid shows search results.
inline constexpr const char* kCategoryColumn = "category";

// Every field of the marks table in its order; the point list, the bounds,
// the colours and the ids are not shown; then the category column.
std::vector<GridColumn> MarkGridColumns();

inline constexpr int kDescriptionCellLimit = 1000;

}  // namespace waybook
