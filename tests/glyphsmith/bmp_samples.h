#pragma once
// BMP files of every form the bitmap reader accepts, written byte by byte from
// one small picture, and the picture they all hold. The tests decode them and
// damage them; make_bmp_seeds writes them as the fuzz target's seeds.

#include <cstdint>
#include <string>
#include <vector>

namespace glyphsmith::test {

// The form of a sample file.
struct TBmpForm {
  int headerSize = 40;  // 12 (core), 40, 56, 108 or 124 (V5)
  int bitCount = 32;    // 1, 4, 8, 16, 24 or 32
  int compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  bool topDown = false;
  bool literalRuns = false;  // RLE: every row as one literal run instead of repeats
  bool endOfBitmap = true;   // RLE: the stream ends with its end-of-bitmap code
};

// A named sample: its file bytes and the pixels it holds (0xRRGGBB, rows
// from the top).
struct TBmpSample {
  std::string name;
  std::string bytes;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
};

// The picture of `form` (5 x 3 pixels, as many colours as the depth allows,
// runs of equal pixels for RLE) as a file of that form.
TBmpSample MakeBmpSample(const std::string& name, const TBmpForm& form);

// One sample of each form: 1/4/8/16/24/32 bits, RLE4 and RLE8, core and V5
// headers, bit fields, top-down rows.
std::vector<TBmpSample> BmpSamples();

// Offsets of a sample's fields, for damaging it.
inline constexpr std::size_t kBmpDataOffsetAt = 10;
inline constexpr std::size_t kBmpWidthAt = 18;
std::size_t BmpDataOffset(const std::string& bytes);

}  // namespace glyphsmith::test
