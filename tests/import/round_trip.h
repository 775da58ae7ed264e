#pragma once
// The round trips of one source project through every format we write.

#include <filesystem>

#include "export/marks_exporter.h"

namespace waybook::test {

// Exports the visible marks of `source` into `scratch` in each format and
// checks that importing and exporting again gives the same.
void ExpectRoundTrips(MarksExporter& source, const std::filesystem::path& scratch);

}  // namespace waybook::test
