#pragma once
// Windows BMP files as the icon bitmaps come: every header form from the
// 12-byte core header to the 124-byte V5 header, 1, 4, 8, 16, 24 and 32 bits
// per pixel, RLE8 and RLE4, bit-field masks, bottom-up and top-down rows.
//
// A file is accepted only when its headers agree with each other and with the
// file: the palette and the masks lie before the pixel data, every byte of
// pixel data that the header promises is present, every palette index names
// an entry of the palette, and every RLE run stays inside the image. An RLE
// stream ends with its end-of-bitmap code, or exactly where the image ends.
// Pixels that an RLE stream skips (end of line, delta, early end) take palette
// entry 0. The pixels are therefore a function of the file's bytes alone.
//
// A 32-bit pixel is read as blue, green, red and a fourth byte that is never
// used: no mask, not even a declared alpha mask, makes a pixel transparent.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace glyphsmith {

// The pixels of a bitmap, rows from the top, as 0xRRGGBB (no alpha).
struct TPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
};

// Icons are small; these bounds keep a header from asking for gigabytes.
inline constexpr int kMaxBitmapSide = 16384;
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 24;

// The pixels of a BMP file, or nullopt when the bytes are not a valid bitmap.
std::optional<TPixels> DecodeBmp(std::string_view bytes);

}  // namespace glyphsmith
