#include "ui/grid/grid_columns.h"

namespace waybook {

std::vector<GridColumn> CategoryGridColumns() {
  return {{"id", 32}, {"name", 200}, {"visible", 18}, {"AfterScale", 20}, {"BeforeScale", 20}};
}

std::vector<GridColumn> MarkGridColumns() {
  return {{"id", 0, false},
          {"name", 200},
          {"descr", 160, true, kDescriptionCellLimit},
          {"scale1", 20},
          {"scale2", 20},
          {"lonlatarr", 0, false},
          {"lonL", 0, false},
          {"latT", 0, false},
          {"LonR", 0, false},
          {"LatB", 0, false},
          {"color1", 0, false},
          {"color2", 0, false},
          {"visible", 18},
          {"picname", 100},
          {"categoryid", 0, false},
          {kCategoryColumn, 120, false}};
}

}  // namespace waybook
