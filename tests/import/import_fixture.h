#pragma once
// What the import tests share: readable dumps of read marks, a fresh project
// to import into, and running outside programs.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/table/data_table.h"
#include "export_fixture.h"
#include "import/imported_mark.h"
#include "import/marks_import.h"
#include "outside_tool.h"
#include "png_bytes.h"

namespace waybook::test {

// One line a mark: name | description | icon | lon lat, lon lat ... with the
// texts in UTF-8 (line breaks as "\n") and numbers in their shortest form.
std::string Describe(const std::vector<TImportedMark>& marks);

// True when some warning holds every one of the pieces.
bool HasWarning(const std::vector<std::string>& warnings, const std::vector<std::string>& pieces);

// The bytes of a PNG file of one colour (0xAARRGGBB).
std::string PngBytes(int width, int height, unsigned argb);

// A ZIP archive of the entries (name, bytes), in order, deflated; the entry
// named `link` is marked as a symbolic link (its bytes name the target).
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries,
                const std::string& link = {});

// A project of one visible, empty category "Import" (id 1), opened, with its
// icon folder beside the tables; the exporter reads icons from there too.
class ImportProject {
 public:
  explicit ImportProject(const std::filesystem::path& folder);
  std::filesystem::path Folder() const { return folder_; }
  std::filesystem::path IconFolder() const { return folder_ / "MarksIcons"; }
  DataTable& Marks() { return project_->marks; }
  DataTable& Cats() { return project_->cats; }
  MarksExporter& Exporter() { return project_->exporter; }
  TImportSummary Import(const std::vector<std::filesystem::path>& files,
                        const ImportProgress& progress = {}, const TImportOptions& options = {});

 private:
  std::filesystem::path folder_;
  std::unique_ptr<OpenProject> project_;
};

// The points of every presented mark in table order, described as above.
std::string DescribeTable(DataTable& marks);

}  // namespace waybook::test
