/*
 * Builds the column lists of the two grids as plain values: field, width, shown, text limit and
 * meaning. TableModel takes such a list, looks up the fields in its table and applies the limits.
 * The meanings are only marked for translation here; TableModel::headerData translates them when a
 * tooltip is asked for, so both places must use the same context, "waybook".
 */
#include "ui/grid/grid_columns.h"

#include <QtGlobal>

namespace waybook {

// The key is shown here, unlike in the marks grid, and no column is shortened: the limit is 0
// throughout.
std::vector<GridColumn> CategoryGridColumns() {
  return {
      {"id", 32, true, 0,
       QT_TRANSLATE_NOOP("waybook", "Key of the category; marks refer to it by this number")},
      {"name", 200, true, 0, QT_TRANSLATE_NOOP("waybook", "Name of the category")},
      {"visible", 18, true, 0,
       QT_TRANSLATE_NOOP(
           "waybook", "The category is visible: exports of the visible categories take its marks")},
      {"AfterScale", 20, true, 0,
       QT_TRANSLATE_NOOP("waybook", "Scale value of the category for the viewer")},
      {"BeforeScale", 20, true, 0,
       QT_TRANSLATE_NOOP("waybook", "Second scale value of the category for the viewer")}};
}

// The hidden columns have width 0 except kCategoryColumn, which keeps 120 pixels for the time it
// is shown. As it has no table field, its text comes from the function given to
// TableModel::SetComputedColumn. The limit on "descr" also keeps its cells from being edited, see
// TableModel::flags.
std::vector<GridColumn> MarkGridColumns() {
  return {
      {"id", 0, false, 0,
       QT_TRANSLATE_NOOP("waybook", "Key of the mark; renumbered by \"Reindex\"")},
      {"name", 200, true, 0,
       QT_TRANSLATE_NOOP("waybook", "Name of the mark (label, placemark or waypoint name)")},
      {"descr", 160, true, kDescriptionCellLimit,
       QT_TRANSLATE_NOOP("waybook", "Description of the mark")},
      {"scale1", 20, true, 0,
       QT_TRANSLATE_NOOP(
           "waybook",
           "First scale value of the mark for the viewer; the grid sorts by it, then by name")},
      {"scale2", 20, true, 0,
       QT_TRANSLATE_NOOP("waybook", "Second scale value of the mark for the viewer")},
      {"lonlatarr", 0, false, 0, QT_TRANSLATE_NOOP("waybook", "The mark's points")},
      {"lonL", 0, false, 0, QT_TRANSLATE_NOOP("waybook", "West bound of the mark's points")},
      {"latT", 0, false, 0, QT_TRANSLATE_NOOP("waybook", "North bound of the mark's points")},
      {"LonR", 0, false, 0, QT_TRANSLATE_NOOP("waybook", "East bound of the mark's points")},
      {"LatB", 0, false, 0, QT_TRANSLATE_NOOP("waybook", "South bound of the mark's points")},
      {"color1", 0, false, 0,
       QT_TRANSLATE_NOOP("waybook", "Line colour of the mark (outline of an area)")},
      {"color2", 0, false, 0, QT_TRANSLATE_NOOP("waybook", "Fill colour of an area")},
      {"visible", 18, true, 0,
       QT_TRANSLATE_NOOP("waybook",
                         "The mark is shown; the Polish-format export writes only marks shown")},
      {"picname", 100, true, 0,
       QT_TRANSLATE_NOOP(
           "waybook", "File name of the mark's icon in the folder MarksIcons, extension included")},
      {"categoryid", 0, false, 0, QT_TRANSLATE_NOOP("waybook", "Key of the mark's category")},
      {kCategoryColumn, 120, false, 0,
       QT_TRANSLATE_NOOP("waybook", "Category of the mark (search results)")}};
}

}  // namespace waybook
