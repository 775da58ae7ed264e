#pragma once
// A small marks project for the export tests, written to a temporary folder
// as XML table files, and helpers for files and golden outputs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/table/data_table.h"
#include "export/marks_exporter.h"
#include "temp_dir.h"

namespace waybook::test {

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// Windows-1251 bytes of UTF-8 source text.
std::string Cp(std::string_view utf8);

// The stored 24-byte records of points given as (lon, lat); NaN gives a NaN record.
std::string Points(const std::vector<std::pair<double, double>>& lonLat);

struct FixtureCategory {
  int id;
  std::string name;
  std::optional<bool> visible;
};

struct FixtureMark {
  int id = 0;
  int categoryid = 0;
  int scale1 = 0;
  std::string name{};
  std::string points{};
  std::optional<std::string> descr = std::nullopt;
  std::optional<std::string> picname = std::nullopt;
  std::int32_t color1 = 0;
  std::int32_t color2 = 0;
  std::optional<bool> visible = true;
};

// Writes Categorymarks.sml and marks.sml into the folder.
void WriteProject(const std::filesystem::path& folder, const std::vector<FixtureCategory>& cats,
                  const std::vector<FixtureMark>& marks);

// The fixture of the golden files: every shape, scope and edge case that the
// writers treat specially. Categories by name: "Alpha" (visible), "Beta"
// (hidden), "Empty" (visible, no marks), "Null" (visible field empty) and a
// Cyrillic name (visible).
std::vector<FixtureCategory> StandardCategories();
std::vector<FixtureMark> StandardMarks();

// The two tables of a project folder, configured and loaded, and an exporter
// over them. `exeDir` is where icons are looked for; the icon index is
// `projectDir/../MarksIcons/Icons.ini`.
class OpenProject {
 public:
  OpenProject(const std::filesystem::path& projectDir, const std::filesystem::path& exeDir);
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
  MarksExporter exporter;
};

// Marks whose points are no real coordinates, each named for what is wrong
// ("infinite", "beyond a double" for an 80-bit value no double can hold,
// "east of 180", "south of -90", "path with one bad vertex"), among marks
// whose points are fine ("good point", "good path"), all in category 1
// ("Mixed", visible). GoodMarks() are the same without the bad ones.
std::vector<FixtureMark> UnrealPointMarks();
std::vector<FixtureMark> GoodMarks();
// In the order the export meets them (by name).
inline const std::vector<std::string> kUnrealMarkNames = {
    "beyond a double", "east of 180", "infinite", "path with one bad vertex", "south of -90"};

// Compares with tests/export/golden/<name>; with WAYBOOK_UPDATE_GOLDEN=1 in
// the environment the golden file is rewritten instead.
void ExpectGolden(const std::string& name, const std::string& actual);

}  // namespace waybook::test
