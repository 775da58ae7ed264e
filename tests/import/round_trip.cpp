#include "round_trip.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "import/import_file.h"
#include "import/kml_reader.h"
#include "import/kmz_reader.h"
#include "import_fixture.h"

namespace waybook::test {
namespace {

// The lines of a text, sorted: the same marks in any order.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string IconList(const TImportResult& result) {
  std::vector<std::string> icons;
  for (const TImportIcon& icon : result.Icons) icons.push_back(icon.Name + "=" + icon.Bytes);
  std::sort(icons.begin(), icons.end());
  std::string out;
  for (const std::string& icon : icons) out += icon + ";";
  return out;
}

// Imports the file into a fresh project, with the icons of `icons` unless
// that is empty, and exports its one category in the same format; returns
// the new file. The only warnings may be of icons that neither the folder
// holds nor the file brings.
std::filesystem::path ImportAndExport(const std::filesystem::path& file,
                                      const std::filesystem::path& folder,
                                      const std::filesystem::path& icons) {
  ImportProject project(folder);
  if (!icons.empty()) {
    std::filesystem::copy(icons, project.IconFolder(), std::filesystem::copy_options::recursive);
  }
  const TImportSummary summary = project.Import({file});
  for (const std::string& warning : summary.Warnings) {
    EXPECT_NE(warning.find("is not in the icon folder"), std::string::npos) << warning;
  }
  const std::filesystem::path again = folder / ("again" + file.extension().string());
  const std::string format = file.extension().string();
  if (format == ".wpt") project.Exporter().ExportWpt(TExportScope::esCategory, again);
  if (format == ".kml") project.Exporter().ExportKml(TExportScope::esCategory, again);
  if (format == ".kmz") project.Exporter().ExportKmz(TExportScope::esCategory, again);
  if (format == ".gpx") project.Exporter().ExportGpx(TExportScope::esCategory, again);
  EXPECT_EQ(std::size_t(project.Exporter().ExportCount()), summary.Imported) << file;
  return again;
}

}  // namespace

void ExpectRoundTrips(MarksExporter& source, const std::filesystem::path& scratch,
                      const std::filesystem::path& iconFolder) {
  const std::filesystem::path wpt = scratch / "first.wpt", kml = scratch / "first.kml",
                              kmz = scratch / "first.kmz", gpx = scratch / "first.gpx";
  source.ExportGpx(TExportScope::esVisible, gpx);
  source.ExportWpt(TExportScope::esVisible, wpt);
  source.ExportKml(TExportScope::esVisible, kml);
  source.ExportKmz(TExportScope::esVisible, kmz);
  ASSERT_GT(source.ExportCount(), 0);

  {
    SCOPED_TRACE("WPT");
    const std::filesystem::path second = ImportAndExport(wpt, scratch / "wpt2", iconFolder);
    EXPECT_EQ(SortedLines(ReadFile(second)), SortedLines(ReadFile(wpt)));
    const std::filesystem::path third = ImportAndExport(second, scratch / "wpt3", iconFolder);
    EXPECT_EQ(ReadFile(third), ReadFile(second));
  }
  {
    SCOPED_TRACE("GPX");
    const std::filesystem::path second = ImportAndExport(gpx, scratch / "gpx2", iconFolder);
    EXPECT_EQ(SortedLines(ReadFile(second)), SortedLines(ReadFile(gpx)));
    const std::filesystem::path third = ImportAndExport(second, scratch / "gpx3", iconFolder);
    EXPECT_EQ(ReadFile(third), ReadFile(second));
  }
  {
    SCOPED_TRACE("KML");
    const std::filesystem::path second = ImportAndExport(kml, scratch / "kml2", iconFolder);
    const TImportResult first = ReadKml(ReadFile(kml), "first.kml");
    EXPECT_FALSE(first.Marks.empty());
    EXPECT_EQ(SortedLines(Describe(ReadKml(ReadFile(second), "again.kml").Marks)),
              SortedLines(Describe(first.Marks)));
  }
  {
    // The archive brings its icons into a project that has none; an icon it
    // lacks is lost on the way, as on any import into that project.
    SCOPED_TRACE("KMZ");
    const std::filesystem::path second = ImportAndExport(kmz, scratch / "kmz2", {});
    const TImportResult first = ReadImportFile(kmz, IconFolderNames());
    const TImportResult again = ReadKmz(ReadFile(second), "again.kmz");
    EXPECT_EQ(SortedLines(Describe(again.Marks)), SortedLines(Describe(first.Marks)));
    EXPECT_EQ(IconList(again), IconList(first));
    EXPECT_NE(IconList(first), "");
  }
}

}  // namespace waybook::test
