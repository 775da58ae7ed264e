#pragma once
// Builds marks databases of any size for benchmarks, fuzz seeds and the
// bundled sample: a categories table and a marks table as datapackets, with
// Windows-1251 Russian texts, points, polylines, polygons and marks without
// points, written as the viewer writes them.

#include <cstdint>
#include <filesystem>

#include "database/datapacket/datapacket.h"
#include "database/table/data_table.h"

namespace waybook::generator {

struct GeneratorOptions {
  std::int64_t marks = 100;
  std::uint64_t seed = 1;
  // 0: one category per 1000 marks, at least 5. The second category is
  // invisible and the last one (of three or more) holds no marks.
  int categories = 0;
  // The longest polyline, at least 10 points; most are far shorter.
  int maxLinePoints = 500;
};

struct GeneratedProject {
  Datapacket categories;
  Datapacket marks;
};

// The same options give the same project, byte for byte. The first marks
// are, in order, a point, a polyline, a polygon, a mark without points and a
// polyline ending in a NaN record, and the first description holds every
// character that needs escaping, so that even a tiny project holds every
// case; the rest are drawn at random.
GeneratedProject GenerateProject(const GeneratorOptions& options);

// Opens the tables of a generated project of `count` marks (the other
// options as designed), configured as a window's tables are.
void OpenGeneratedTables(DataTable& cats, DataTable& marks, std::int64_t count);

// The number of categories the options give.
int CategoryCount(const GeneratorOptions& options);

// Writes both tables into `dir` (created when missing) as "Categorymarks.sml"
// and "marks.sml", in the XML form of a saved file.
void WriteProjectTables(const std::filesystem::path& dir, const GeneratedProject& project);

}  // namespace waybook::generator
