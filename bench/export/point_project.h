#pragma once
// Projects of point marks for the export benchmarks: the generator's marks
// with every category visible and every mark a visible point.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "project_generator.h"

namespace waybook::bench {

generator::GeneratedProject PointMarkProject(std::int64_t marks);

// Puts `prefix` before every mark's name: names that begin alike, as real
// collections have them.
void AddNamePrefix(generator::GeneratedProject& project, std::string_view prefix);

// The same points as GPX 1.1 waypoints, names and descriptions in UTF-8.
std::string GpxOf(const generator::GeneratedProject& project);

// Writes <root>/app/{Categorymarks.sml,marks.sml,MarksIcons/*.png}, the icon
// index <root>/MarksIcons/Icons.ini and <root>/points.gpx.
void WriteBenchProject(const std::filesystem::path& root,
                       const generator::GeneratedProject& project);

}  // namespace waybook::bench
