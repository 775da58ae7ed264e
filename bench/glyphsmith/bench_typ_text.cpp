// Builds the TYP text (and the icon index) for 1,000 icons of 20 × 20 pixels
// drawn here: each icon has a transparent background and 4 to 40 colours.
// Target: BuildTypText with 1,000 icons under 1 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "color_reduction.h"
#include "file_io.h"
#include "icon_index.h"
#include "typ_text.h"

namespace {

namespace fs = std::filesystem;

// A folder tree root/app/20x20/*.bmp and root/MarksIcons/*.png with Icons.ini.
class TIconTree {
 public:
  explicit TIconTree(int icons) {
    std::string pattern = (fs::temp_directory_path() / "glyphsmith_bench_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
    // this call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FRoot = pattern + "/";
    fs::create_directories(FRoot + "app/20x20");
    fs::create_directories(FRoot + "MarksIcons");
    // A fixed seed repeats the same number sequence in each run, which keeps timings comparable.
    std::mt19937 random(12345);
    for (int i = 0; i < icons; ++i) {
      const std::string name = "icon" + std::to_string(10000 + i);
      // The PNG is a single zero byte, not a picture; the drawn pixels go into the BMP of the same
      // name.
      std::ofstream(FRoot + "MarksIcons/" + name + ".png").put('\0');
      QImage image(20, 20, QImage::Format_RGB32);
      image.fill(0xFFFF00FFu);
      const int colours = 4 + static_cast<int>(random() % 37);
      for (int c = 0; c < colours; ++c) {
        const QRgb colour = 0xFF000000u | (random() & 0xFFFFFFu);
        // Pixels may be hit more than once, so a later colour can cover an earlier one.
        for (int k = 0; k < 8; ++k) image.setPixel(static_cast<int>(random() % 20), static_cast<int>(random() % 20), colour);
      }
      image.save(QString::fromStdString(FRoot + "app/20x20/" + name + ".bmp"), "BMP");
    }
    // Runs after the loop, when the icon files exist.
    glyphsmith::ReindexIcons(ExeDir());
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~TIconTree() {
    std::error_code ignored;
    fs::remove_all(FRoot, ignored);
  }
  std::string ExeDir() const { return FRoot + "app/"; }

 private:
  std::string FRoot;
};

// Built on the first call and shared by the benchmarks until the program exits. They call it
// before their timed loops, so creating the files is not measured.
const TIconTree& Tree() {
  static const TIconTree tree(1000);
  return tree;
}

void BM_BuildTypText1000(benchmark::State& state) {
  const bool palette = state.range(0) != 0;
  const std::string exeDir = Tree().ExeDir();
  glyphsmith::TColorList list;
  std::string drawOrder;
  for (auto _ : state) {
    const std::vector<std::string> lines = glyphsmith::BuildTypText(exeDir, 1, palette, list, drawOrder);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_BuildTypText1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Passes false for the palette, so the difference from the Arg(0) run above is the cost of saving.
void BM_BuildAndSaveTypText1000(benchmark::State& state) {
  const std::string exeDir = Tree().ExeDir();
  glyphsmith::TColorList list;
  std::string drawOrder;
  for (auto _ : state) {
    glyphsmith::SaveTypText(exeDir, glyphsmith::BuildTypText(exeDir, 1, false, list, drawOrder));
  }
}
BENCHMARK(BM_BuildAndSaveTypText1000)->Unit(benchmark::kMillisecond);

// The constructor has already indexed this tree, so each pass measures a repeated run.
void BM_ReindexIcons1000(benchmark::State& state) {
  const std::string exeDir = Tree().ExeDir();
  for (auto _ : state) glyphsmith::ReindexIcons(exeDir);
}
BENCHMARK(BM_ReindexIcons1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
