#pragma once
// Where a mark lies, as the index keeps it: the fields it reads and the
// fixed-point box of a record.

#include <cstddef>

#include "database/datapacket/record.h"
#include "database/spatial/web_mercator.h"
#include "database/table/data_table.h"

namespace waybook::spatial {

// The positions of the fields the index reads.
struct MarkFields {
  explicit MarkFields(const DataTable& marks);
  std::size_t id, name, lonlatarr, lonL, latT, lonR, latB, picname, categoryid;
};

// The box of the mark's bounds fields, or of its points when a bound is
// null or not finite; empty for a mark without points.
FixedBox MarkBox(const Record& record, const MarkFields& fields);

}  // namespace waybook::spatial
