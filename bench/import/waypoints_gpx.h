#pragma once
// A large GPX file of waypoints for the import benchmarks.

#include <filesystem>

namespace waybook::bench {

// Writes `count` waypoints at random places (the same for the same count):
// a Russian name numbered from 0, an elevation, a description and the symbol
// "camp".
void WriteWaypointsGpx(const std::filesystem::path& file, long count);

}  // namespace waybook::bench
