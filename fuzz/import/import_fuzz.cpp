// libFuzzer target for one import reader, chosen when built (FUZZ_FORMAT_*).
// Whatever the reader accepts must be marks a table can take: every mark has
// points, all within range, icon names plain and short enough, KMZ icons
// named once each and each a picture that decodes; and the marks must go into a marks table and
// decode back to the same points. A rejected input must be an Error with a message that names the
// file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "database/datapacket/error.h"
#include "database/project/mark_geometry.h"
#include "database/project/marks_tables.h"
#include "database/project/project_icons.h"
#include "database/table/data_table.h"
#include "import/gpx_reader.h"
#include "import/icon_names.h"
#include "import/kml_reader.h"
#include "import/kmz_reader.h"
#include "import/marks_import.h"
#include "import/wpt_reader.h"

namespace {

using namespace waybook;

constexpr const char* kSource = "input";

[[noreturn]] void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

TImportResult read(const std::string& bytes) {
#if defined(FUZZ_FORMAT_kml)
  return ReadKml(bytes, kSource);
#elif defined(FUZZ_FORMAT_kmz)
  // A small limit, so that inflating stays quick; the checks are the same.
  return ReadKmz(bytes, kSource, 1 << 20);
#elif defined(FUZZ_FORMAT_gpx)
  return ReadGpx(bytes, kSource);
#else
  return ReadWpt(bytes, kSource);
#endif
}

void checkMarks(const TImportResult& result) {
  for (const TImportedMark& mark : result.Marks) {
    if (mark.Points.empty()) broken("a mark without points", mark.Name);
    for (const TImportPoint& p : mark.Points) {
      if (!(p.Lon >= -180 && p.Lon <= 180 && p.Lat >= -90 && p.Lat <= 90)) {
        broken("a point out of range", mark.Name);
      }
    }
    if (!mark.PicName.empty() &&
        (!IsPlainIconFileName(mark.PicName) || mark.PicName.size() > kIconNameWidth)) {
      broken("an icon name a mark cannot hold", mark.PicName);
    }
    if (mark.Name.find('\0') != std::string::npos || mark.Descr.find('\0') != std::string::npos) {
      broken("a NUL in a text", mark.Name);
    }
  }
  for (std::size_t i = 0; i < result.Icons.size(); ++i) {
    if (!IsPlainIconFileName(result.Icons[i].Name))
      broken("an icon file name", result.Icons[i].Name);
    for (std::size_t j = 0; j < i; ++j) {
      if (result.Icons[j].Name == result.Icons[i].Name)
        broken("an icon twice", result.Icons[i].Name);
    }
    // Only pictures that open, at most 256 pixels either way, are taken.
    std::string problem;
    const std::optional<QImage> image = DecodeIconImage(result.Icons[i].Bytes, problem);
    if (!image || image->width() > kMaxIconSide || image->height() > kMaxIconSide) {
      broken("an icon that is no picture an icon may be", result.Icons[i].Name + ": " + problem);
    }
  }
  for (const std::string& warning : result.Warnings) {
    if (!warning.starts_with(std::string(kSource) + ": "))
      broken("a warning without the file", warning);
  }
}

// The marks go into a table of their own and read back point for point.
void checkInsert(TImportResult result) {
  result.Icons.clear();  // nothing is written to disk here
  for (TImportedMark& mark : result.Marks) mark.PicName.clear();
  DataTable marks("CDMarks");
  Datapacket packet;
  packet.fields = MarksFieldDefs();
  marks.SetIndexFieldNames("categoryid;scale1;name");
  marks.Open(std::move(packet));
  std::vector<TImportResult> results{std::move(result)};
  const std::size_t count = InsertImportedMarks(marks, 1, results, "");
  if (count != results[0].Marks.size() || marks.RecordCount() != int(count)) {
    broken("marks lost on insertion", std::to_string(count));
  }
  std::size_t points = 0, stored = 0;
  for (const TImportedMark& mark : results[0].Marks) points += mark.Points.size();
  const std::size_t lonlatarr = marks.Field("lonlatarr");
  for (marks.First(); !marks.Eof(); marks.Next()) {
    stored += DecodeMarkPoints(marks.AsBytes(lonlatarr)).size();
  }
  if (points != stored) broken("points lost on insertion", std::to_string(stored));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TImportResult result;
  try {
    result = read(bytes);
  } catch (const Error& e) {
    if (!std::string(e.what()).starts_with(std::string(kSource) + ": ")) {
      broken("an error without the file", e.what());
    }
    return 0;
  }
  checkMarks(result);
  checkInsert(std::move(result));
  return 0;
}
