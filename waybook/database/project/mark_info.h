#pragma once
// The values of one mark, read in one go.

#include <cstddef>
#include <cstdint>
#include <string>

#include "database/project/mark_geometry.h"

namespace waybook {

class DataTable;

struct TMarkInfo {
  std::string Name;
  std::string Descr;  // whole, line breaks included
  std::string PicName;
  std::int32_t Color1 = 0;
  std::int32_t Color2 = 0;
  bool Visible = false;
  TArrayExtended Points;
};

// The current record of a marks table. Null fields, and a table presenting
// no record, give empty texts, zero colours, false and no points.
TMarkInfo ReadCurrentMark(const DataTable& marks);

// The positions of the fields a mark is read from, looked up once for many
// reads.
struct TMarkFields {
  explicit TMarkFields(const DataTable& marks);
  std::size_t name, color1, color2, picname, descr, visible, lonlatarr;
};

// The same as ReadCurrentMark into `mark`, whose memory is reused: for
// passes over many marks.
void ReadCurrentMark(const DataTable& marks, const TMarkFields& fields, TMarkInfo& mark);

}  // namespace waybook
