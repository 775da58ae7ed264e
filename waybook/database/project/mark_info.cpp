/*
 * Reads a mark in two ways: the overload with TMarkFields fills an existing TMarkInfo and reuses
 * its memory, while the one that returns a value looks the fields up and calls it.
 */
#include "database/project/mark_info.h"

#include "database/table/data_table.h"

namespace waybook {

namespace {

// A text or verbatim value is its stored bytes; other kinds are formatted.
void readText(const DataTable& marks, std::size_t field, std::string& out) {
  const FieldKind kind = marks.FieldAt(field).kind;
  if (kind == FieldKind::Text || kind == FieldKind::Verbatim) {
    // A null field empties the text, so nothing of the mark read before stays in a reused string.
    out.assign(marks.IsNull(field) ? std::string_view() : marks.AsBytes(field));
  } else {
    out = marks.AsString(field);
  }
}

}  // namespace

TMarkFields::TMarkFields(const DataTable& marks)
    : name(marks.Field("name")),
      color1(marks.Field("color1")),
      color2(marks.Field("color2")),
      picname(marks.Field("picname")),
      descr(marks.Field("descr")),
      visible(marks.Field("visible")),
      lonlatarr(marks.Field("lonlatarr")) {}

// Sets each member of `mark`, so one object can serve a whole pass. `fields` must come from a
// table with the same field positions.
void ReadCurrentMark(const DataTable& marks, const TMarkFields& fields, TMarkInfo& mark) {
  readText(marks, fields.name, mark.Name);
  mark.Color1 = static_cast<std::int32_t>(marks.AsInteger(fields.color1));
  mark.Color2 = static_cast<std::int32_t>(marks.AsInteger(fields.color2));
  readText(marks, fields.picname, mark.PicName);
  readText(marks, fields.descr, mark.Descr);
  mark.Visible = marks.AsBoolean(fields.visible);
  DecodeMarkPoints(marks.AsBytes(fields.lonlatarr), mark.Points);
}

TMarkInfo ReadCurrentMark(const DataTable& marks) {
  TMarkInfo info;
  ReadCurrentMark(marks, TMarkFields(marks), info);
  return info;
}

}  // namespace waybook
