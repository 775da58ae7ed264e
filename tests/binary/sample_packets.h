#pragma once
// Marks databases for the binary reader's tests: every field type of the two
// tables, nulls, long and empty values, Windows-1251 text.

#include <string>
#include <utility>
#include <vector>

#include "database/datapacket/datapacket.h"
#include "packet_builder.h"

namespace waybook::test {

// The 24-byte stored records of a point list.
std::string PointBytes(const std::vector<std::pair<double, double>>& points);

Datapacket SampleCategories();
Datapacket SampleMarks();

// SampleMarks with pending changes: record 1 edited twice, record 2
// inserted and deleted, record 3 inserted. Values are the resolved ones.
Datapacket SampleMarksWithChanges();
// Its binary form as the engine writes it: BLOBs an edit left alone and
// fields an insert never assigned are stored as "not changed".
BinPacket SampleMarksWithChangesBinary();

// One field of every type the reader decodes (dates, times, packed
// decimals, wide text, fixed bytes...), a row of values and a row of nulls.
BinPacket EveryTypeBinary();

}  // namespace waybook::test
