// Writes the sample bitmaps of the tests into a folder: the seed corpus of
// the bitmap reader's fuzz target.
//   make_bmp_seeds fuzz/glyphsmith/seeds/bmp

#include <cstdio>
#include <filesystem>

#include "bmp_samples.h"
#include "file_io.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const glyphsmith::test::TBmpSample& sample : glyphsmith::test::BmpSamples()) {
    glyphsmith::WriteFileReplacing((dir / sample.name).string(), sample.bytes);
  }
  return 0;
}
