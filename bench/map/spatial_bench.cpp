// waybook-bench-map-index: the marks' spatial index over a generated
// project, as the map asks it.
//
//   waybook-bench-map-index [--marks 1000000] [--runs 3] [--dir D] [--keep]
//
// Measured, each against a reference of the same run:
//   build      MarkIndex of the marks table    / OpenProject and the marks
//                                                table's LoadFromFile (best of --runs)
//   memory     MarkIndex::MemoryBytes, and what the allocator gave out while
//              it was built                    / the size of the marks file
//   query      100 views drawn at random (seeded) about the marks, zoom 3 to
//              17, 400x700 and 1400x900 pixels, all categories shown; the
//              50th and 95th percentiles, by each way of finding the marks
//   JSON       the size of each answer's text and the time to write it
//   change     a point mark moved (its points and bounds set, posted), with
//              the index following and the view about it asked again
//                                              / the same post without an index
// Targets at 1,000,000 marks: build <= 0.25 x open, memory <= 0.3 x the
// file, query 95th percentile <= 30 ms, a change well under 1 ms.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_options.h"
#include "database/project/mark_geometry.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/spatial/mark_index.h"
#include "point_records.h"
#include "project_generator.h"

namespace {

using waybook::bench::MsSince;
using waybook::bench::Percentile;
namespace fs = std::filesystem;
using waybook::DataTable;
using waybook::MarkIndex;
using waybook::ViewRequest;
using waybook::bench::BestTime;
using waybook::bench::TimeOf;
using Clock = std::chrono::steady_clock;

double mercatorY(double lat) {
  const double s = std::sin(std::clamp(lat, -85.05, 85.05) * std::numbers::pi / 180);
  return 0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi);
}

double latitudeOf(double y) {
  return std::atan(std::sinh(std::numbers::pi * (1 - 2 * y))) * 180 / std::numbers::pi;
}

// A view of width x height pixels centred on the point.
ViewRequest viewAbout(double lon, double lat, int zoom, int width, int height) {
  const double world = 256.0 * std::ldexp(1.0, zoom);
  ViewRequest r;
  r.zoom = zoom;
  r.west = lon - width / 2.0 / world * 360;
  r.east = lon + width / 2.0 / world * 360;
  const double y = mercatorY(lat) * world;
  r.north = latitudeOf(std::max(0.0, y - height / 2.0) / world);
  r.south = latitudeOf(std::min(world, y + height / 2.0) / world);
  return r;
}

// Views about marks drawn at random: where the map is used.
std::vector<ViewRequest> randomViews(const DataTable& marks, int width, int height,
                                     const std::vector<std::int64_t>& categories) {
  std::mt19937_64 random(17);
  const std::size_t lonL = marks.Field("lonL"), latT = marks.Field("latT");
  const auto& rows = marks.Packet().rows;
  std::vector<ViewRequest> views;
  while (views.size() < 100) {
    const auto& record = rows[random() % rows.size()].record;
    if (record.IsNull(lonL)) continue;
    const int zoom = 3 + int(random() % 15);
    views.push_back(viewAbout(record.Float(lonL), record.Float(latT), zoom, width, height));
    views.back().categories = categories;
  }
  return views;
}

struct QueryFigures {
  std::vector<double> ms, jsonMs, jsonBytes, singles, clusters;
};

QueryFigures runViews(MarkIndex& index, const std::vector<ViewRequest>& views) {
  QueryFigures f;
  const auto icon = [](std::string_view picname) { return picname.empty() ? -1 : 1; };
  for (const ViewRequest& view : views) {
    auto start = Clock::now();
    const waybook::ViewAnswer answer = index.Query(view);
    f.ms.push_back(MsSince(start));
    start = Clock::now();
    std::string json;
    waybook::AppendViewJson(json, answer, icon);
    f.jsonMs.push_back(MsSince(start));
    f.jsonBytes.push_back(double(json.size()));
    f.singles.push_back(double(answer.marks.size()));
    f.clusters.push_back(double(answer.clusters.size()));
  }
  return f;
}

void printViews(const char* name, const QueryFigures& f) {
  std::printf("%-26s %8.2f %8.2f %8.2f   %6.0f %6.0f\n", name, Percentile(f.ms, 0.5),
              Percentile(f.ms, 0.95), *std::max_element(f.ms.begin(), f.ms.end()),
              Percentile(f.singles, 0.95), Percentile(f.clusters, 0.95));
}

// The point marks, spread over the table.
std::vector<std::int64_t> pointMarks(const DataTable& marks, std::size_t count) {
  const std::size_t points = marks.Field("lonlatarr"), id = marks.Field("id");
  std::vector<std::int64_t> ids;
  const auto& rows = marks.Packet().rows;
  const std::size_t step = std::max<std::size_t>(1, rows.size() / (count * 4));
  for (std::size_t i = 0; i < rows.size() && ids.size() < count; i += step) {
    if (!marks.IsCurrent(DataTable::Bookmark(i + 1))) continue;
    const auto& record = rows[i].record;
    if (!record.IsNull(points) && record.Raw(points).size() == 24) ids.push_back(record.Int(id));
  }
  return ids;
}

// Bookmarks of the marks, found in one pass.
std::vector<DataTable::Bookmark> bookmarksOf(const DataTable& marks,
                                             const std::vector<std::int64_t>& ids) {
  const std::size_t id = marks.Field("id");
  std::unordered_map<std::int64_t, DataTable::Bookmark> wanted;
  for (const std::int64_t i : ids) wanted[i] = DataTable::kNoBookmark;
  for (DataTable::Bookmark b = 1; b <= marks.Packet().rows.size(); ++b) {
    if (!marks.IsCurrent(b)) continue;
    auto it = wanted.find(marks.RecordAt(b).Int(id));
    if (it != wanted.end()) it->second = b;
  }
  std::vector<DataTable::Bookmark> bookmarks;
  for (const std::int64_t i : ids) bookmarks.push_back(wanted[i]);
  return bookmarks;
}

// Moves each mark a little east, as a drag on the map does: the time of
// each post, with the index following and the view about the mark asked
// again when there is an index.
std::vector<double> moveMarks(DataTable& marks, MarkIndex* index,
                              const std::vector<std::int64_t>& ids, double step) {
  const std::size_t points = marks.Field("lonlatarr"), category = marks.Field("categoryid");
  const std::size_t lonL = marks.Field("lonL"), lonR = marks.Field("LonR");
  const std::size_t latT = marks.Field("latT"), latB = marks.Field("LatB");
  const std::vector<DataTable::Bookmark> bookmarks = bookmarksOf(marks, ids);
  std::vector<double> times;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const waybook::Record& old = marks.RecordAt(bookmarks[i]);
    const auto point = waybook::DecodeMarkPoints(old.Raw(points));
    const double lon = point[0].Lon + step, lat = point[0].Lat;
    std::string bytes;
    waybook::generator::AppendPointRecord(bytes, lon, lat);
    ViewRequest view = viewAbout(lon, lat, 15, 400, 700);
    view.categories = {old.Int(category)};
    const auto start = Clock::now();
    marks.EditBookmark(index ? index->BookmarkOf(ids[i]) : bookmarks[i]);
    marks.SetBytes(points, bytes);
    marks.SetFloat(lonL, lon);
    marks.SetFloat(lonR, lon);
    marks.SetFloat(latT, lat);
    marks.SetFloat(latB, lat);
    marks.Post();
    if (index && index->Query(view).marks.empty() && index->Query(view).clusters.empty()) {
      throw std::runtime_error("the moved mark is not shown");
    }
    times.push_back(MsSince(start));
  }
  return times;
}

std::size_t allocated() { return mallinfo2().uordblks; }

int run(const waybook::bench::BenchOptions& options) {
  const waybook::bench::ScratchFolder scratch(options, "waybook-bench-map-index");
  const fs::path& dir = scratch.Path();
  waybook::bench::WriteBenchProject(dir, options.marks);
  const double fileBytes = double(fs::file_size(dir / "marks.sml"));

  waybook::MarksProject project;
  DataTable& cats = project.CDCats();
  DataTable& marks = project.CDMarks();
  BestTime open, load, build;
  double memory = 0, given = 0;
  std::size_t indexed = 0;
  for (long i = 0; i < options.runs; ++i) {
    {
      DataTable alone("CDMarks");
      load.Keep(TimeOf([&] { alone.LoadFromFile(dir / "marks.sml"); }));
    }
    open.Keep(TimeOf([&] { project.OpenProject(dir.string()); }));
    const std::size_t before = allocated();
    std::unique_ptr<MarkIndex> index;
    build.Keep(TimeOf([&] { index = std::make_unique<MarkIndex>(marks); }));
    given = double(allocated() - before);
    memory = double(index->MemoryBytes());
    indexed = index->Size();
  }

  std::printf("marks %ld (%zu indexed), marks file %.1f MB\n", options.marks, indexed,
              fileBytes / 1e6);
  std::printf("%-34s %10s %9s\n", "best of runs", "wall s", "ratio");
  std::printf("%-34s %10.3f\n", "open project (reference)", open.wall);
  std::printf("%-34s %10.3f\n", "marks LoadFromFile (reference)", load.wall);
  std::printf("%-34s %10.3f %9.3f x open  %6.3f x load  (target <= 0.25)\n", "index build",
              build.wall, build.wall / open.wall, build.wall / load.wall);
  std::printf("%-34s %10.1f MB %6.3f x file (target <= 0.3)\n", "index memory (MemoryBytes)",
              memory / 1e6, memory / fileBytes);
  std::printf("%-34s %10.1f MB %6.3f x file\n", "allocated while building", given / 1e6,
              given / fileBytes);

  std::vector<std::int64_t> all;
  const std::size_t catId = cats.Field("id");
  for (int i = 0; i < cats.RecordCount(); ++i) all.push_back(cats.PresentedRecord(i).Int(catId));
  std::printf(
      "\nviews (100, zoom 3..17, %zu categories)  p50 ms   p95 ms   max ms  singles"
      " clusters (p95)\n",
      all.size());
  {
    MarkIndex index(marks);
    struct Size {
      int width, height;
    };
    for (const Size size : {Size{400, 700}, Size{1400, 900}}) {
      const auto views = randomViews(marks, size.width, size.height, all);
      const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
      const QueryFigures automatic = runViews(index, views);
      printViews((name + " (target p95 <= 30)").c_str(), automatic);
      index.SetQueryMethod(MarkIndex::QueryMethod::Tree);
      printViews("  always the tree", runViews(index, views));
      index.SetQueryMethod(MarkIndex::QueryMethod::Scan);
      printViews("  always a scan", runViews(index, views));
      index.SetQueryMethod(MarkIndex::QueryMethod::Automatic);
      auto fewViews = views;
      for (auto& v : fewViews) v.categories.resize(std::min<std::size_t>(10, all.size()));
      printViews("  10 categories", runViews(index, fewViews));
      std::printf(
          "  JSON: p50 %.0f KB, p95 %.0f KB, max %.0f KB; written in p50 %.2f ms, p95 %.2f ms\n",
          Percentile(automatic.jsonBytes, 0.5) / 1e3, Percentile(automatic.jsonBytes, 0.95) / 1e3,
          *std::max_element(automatic.jsonBytes.begin(), automatic.jsonBytes.end()) / 1e3,
          Percentile(automatic.jsonMs, 0.5), Percentile(automatic.jsonMs, 0.95));
    }
  }

  const std::vector<std::int64_t> moved = pointMarks(marks, 1000);
  const std::vector<double> plainPost = moveMarks(marks, nullptr, moved, 0.001);
  std::vector<double> followed;
  {
    MarkIndex index(marks);
    followed = moveMarks(marks, &index, moved, 0.001);
  }
  std::printf("\nchange of one point mark (%zu moved)      p50 ms   p95 ms   max ms\n",
              moved.size());
  const auto changeLine = [](const char* name, const std::vector<double>& t) {
    std::printf("%-38s %8.3f %8.3f %8.3f\n", name, Percentile(t, 0.5), Percentile(t, 0.95),
                *std::max_element(t.begin(), t.end()));
  };
  changeLine("post without an index (reference)", plainPost);
  changeLine("post, index following, view asked", followed);
  std::printf("%-38s %8.2f x reference (p50)\n", "",
              Percentile(followed, 0.5) / Percentile(plainPost, 0.5));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(waybook::bench::ParseBenchOptions(argc, argv, "waybook-bench-map-index"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waybook-bench-map-index: %s\n", e.what());
    return 1;
  }
}
