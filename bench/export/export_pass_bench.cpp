// The exports without the table loading: the pass, the document and the
// file, on point-mark tables of 200,000 and 1,000,000 marks held in memory.
// The ratio of the two sizes shows whether the work grows linearly.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <map>
#include <memory>

#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "export/marks_exporter.h"
#include "point_project.h"

namespace {

using namespace waybook;

// The categories come first throughout, since the marks table is configured with them. Declared
// first, they are also destroyed last.
struct OpenTables {
  explicit OpenTables(std::int64_t marks) {
    const generator::GeneratedProject project = bench::PointMarkProject(marks);
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks_, cats);
    cats.Open(project.categories);
    marks_.Open(project.marks);
  }
  DataTable cats{"CDCats"};
  DataTable marks_{"CDMarks"};
};

// Tables are built once per size and kept for every benchmark.
OpenTables& TablesOf(std::int64_t marks) {
  // RunExport calls this before its timed loop, so generating and opening the tables is not
  // measured. Both sizes stay in memory until exit.
  static std::map<std::int64_t, std::unique_ptr<OpenTables>> tables;
  auto& slot = tables[marks];
  // The lookup has already added an empty slot for a new size. If building throws, the slot stays
  // empty and the next call tries again.
  if (!slot) slot = std::make_unique<OpenTables>(marks);
  return *slot;
}

// A temporary folder for the outputs, removed at exit.
class OutputFolder {
 public:
  OutputFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "export-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
    // string.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~OutputFolder() {
    // With an error code, a failed removal is ignored instead of being thrown out of the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path OutputDir() {
  // Made on the first call and shared by all the benchmarks, which therefore use different file
  // names.
  static const OutputFolder folder;
  return folder.Path();
}

using ExportFn = void (MarksExporter::*)(TExportScope, std::string);

// The member pointer selects the format. Only the export call is inside the timed loop, and each
// iteration writes to the same path, so the byte count is that of the file left at the end.
void RunExport(benchmark::State& state, ExportFn exportFn, const char* file) {
  OpenTables& tables = TablesOf(state.range(0));
  const std::filesystem::path dir = OutputDir();
  MarksExporter exporter(ExportContext{tables.cats, tables.marks_, dir, dir, {}, {}, {}});
  for (auto _ : state) (exporter.*exportFn)(TExportScope::esVisible, (dir / file).string());
  state.counters["marks"] = exporter.ExportCount();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(dir / file));
}

void BM_Kml(benchmark::State& state) { RunExport(state, &MarksExporter::ExportKml, "b.kml"); }
void BM_Kmz(benchmark::State& state) { RunExport(state, &MarksExporter::ExportKmz, "b.kmz"); }
void BM_Wpt(benchmark::State& state) { RunExport(state, &MarksExporter::ExportWpt, "b.wpt"); }
void BM_Mp(benchmark::State& state) { RunExport(state, &MarksExporter::ExportMp, "b.mp"); }

// Each Arg reaches RunExport as range(0). The iteration count is fixed, so the library does not
// choose one by running time.
BENCHMARK(BM_Kml)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Kmz)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Wpt)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Mp)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
