#pragma once
// The values of one mark, read in one go.

#include <cstdint>
#include <string>

#include "database/mark_geometry.h"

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

}  // namespace waybook
