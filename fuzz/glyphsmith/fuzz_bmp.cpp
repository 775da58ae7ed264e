// Fuzz target: any bytes as an icon bitmap. Whatever the reader accepts has
// width x height pixels within the limits, every pixel a 24-bit colour, the
// same pixels when read again, and draws as a point entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bmp_reader.h"
#include "color_reduction.h"
#include "typ_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<glyphsmith::TPixels> pixels = glyphsmith::DecodeBmp(bytes);
  if (!pixels) return 0;
  const auto count = static_cast<std::int64_t>(pixels->width) * pixels->height;
  if (pixels->width <= 0 || pixels->height <= 0 || pixels->width > glyphsmith::kMaxBitmapSide ||
      pixels->height > glyphsmith::kMaxBitmapSide || count > glyphsmith::kMaxBitmapPixels ||
      pixels->rgb.size() != static_cast<std::size_t>(count)) {
    std::abort();
  }
  for (const std::uint32_t rgb : pixels->rgb) {
    if (rgb > 0xFFFFFF) std::abort();
  }
  if (glyphsmith::DecodeBmp(bytes)->rgb != pixels->rgb) std::abort();
  if (count <= 4096) {
    glyphsmith::TColorList colorList;
    for (const bool usePalette : {false, true}) {
      if (glyphsmith::MakePointEntry(*pixels, "icon", "11500", usePalette, colorList).empty()) {
        std::abort();
      }
    }
  }
  return 0;
}
