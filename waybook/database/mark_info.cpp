/*
 * Reads the current record of a marks table into one TMarkInfo, looking the fields up by name on
 * each call.
 */
#include "database/mark_info.h"

#include "database/data_table.h"

namespace waybook {

TMarkInfo ReadCurrentMark(const DataTable& marks) {
  TMarkInfo info;
  info.Name = marks.AsString(marks.Field("name"));
  // The cast keeps the low 32 bits: 4278190335 becomes -16776961.
  info.Color1 = static_cast<std::int32_t>(marks.AsInteger(marks.Field("color1")));
  info.Color2 = static_cast<std::int32_t>(marks.AsInteger(marks.Field("color2")));
  info.PicName = marks.AsString(marks.Field("picname"));
  info.Descr = marks.AsString(marks.Field("descr"));
  info.Visible = marks.AsBoolean(marks.Field("visible"));
  info.Points = DecodeMarkPoints(marks.AsBytes(marks.Field("lonlatarr")));
  return info;
}

}  // namespace waybook
