#pragma once
// The round trips of one source project through every format we write.

#include <filesystem>

#include "export/marks_exporter.h"

namespace waybook::test {

// Exports the visible marks of `source` into `scratch` in each format and
// checks that importing and exporting again gives the same. Each import goes
// into a fresh project holding the icons of `iconFolder`, the source's (but
// for a KMZ archive, which brings its own).
void ExpectRoundTrips(MarksExporter& source, const std::filesystem::path& scratch,
                      const std::filesystem::path& iconFolder);

}  // namespace waybook::test
