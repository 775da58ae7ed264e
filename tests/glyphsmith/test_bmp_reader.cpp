// The BMP reader: every accepted form gives the picture it holds; damaged and
// inconsistent files are refused, whatever part of them is wrong.
#include <gtest/gtest.h>

#include <functional>

#include "bmp_reader.h"
#include "bmp_samples.h"

namespace glyphsmith {
namespace {

using test::BmpDataOffset;
using test::TBmpSample;

// Holds DecodeBmp to files built in memory: whole samples must decode to their own picture, and
// altered copies must be refused or give a known picture. Sample hands out a shared set built
// once; PutU32, PutU16, Cut and WithData return changed copies, so the samples stay intact and
// edits can be nested. Numbers are stored low byte first. The samples are 5 x 3 pixels, and rows
// run upwards from the bottom unless the height is negative, so the first pixel in such a file is
// rgb[10].
std::string PutU32(std::string bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + size_t(i)) = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string PutU16(std::string bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<char>(value & 0xFF);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
  return bytes;
}

// The set is static because callers keep references into it, several at a time. An unknown name
// throws instead of giving empty bytes, which would pass for a refused file.
const TBmpSample& Sample(const std::string& name) {
  static const std::vector<TBmpSample> samples = test::BmpSamples();
  for (const TBmpSample& sample : samples) {
    if (sample.name == name) return sample;
  }
  throw std::logic_error("no sample " + name);
}

// A sample's headers with other pixel data; the image size field follows it.
std::string WithData(const std::string& name, const std::string& data) {
  const std::string& bytes = Sample(name).bytes;
  std::string out = bytes.substr(0, BmpDataOffset(bytes)) + data;
  // With the old size left in place, the stream could seem to reach past the end of the file and
  // be refused for that instead of for its own contents.
  return PutU32(out, 34, static_cast<std::uint32_t>(data.size()));
}

// `count` must not exceed the size: the unsigned subtraction would wrap and substr would return
// the whole string.
std::string Cut(const std::string& bytes, std::size_t count) {
  return bytes.substr(0, bytes.size() - count);
}

// Fields of the 40-byte header.
constexpr std::size_t kHeightAt = 22;
// Counted from the start of the file, so the 14 bytes of the file header are included.
constexpr std::size_t kPlanesAt = 26;
constexpr std::size_t kBitCountAt = 28;
constexpr std::size_t kCompressionAt = 30;
constexpr std::size_t kImageSizeAt = 34;
constexpr std::size_t kColorsUsedAt = 46;
// 14 + 40: the masks follow the header as 32-bit values for red, green and blue, so kMasksAt + 8
// is blue.
constexpr std::size_t kMasksAt = 54;

TEST(BmpReader, EveryFormGivesThePictureItHolds) {
  for (const TBmpSample& sample : test::BmpSamples()) {
    const std::optional<TPixels> pixels = DecodeBmp(sample.bytes);
    ASSERT_TRUE(pixels) << sample.name;
    EXPECT_EQ(pixels->width, sample.width) << sample.name;
    EXPECT_EQ(pixels->height, sample.height) << sample.name;
    EXPECT_EQ(pixels->rgb, sample.rgb) << sample.name;
  }
}

TEST(BmpReader, DamagedOrInconsistentFilesAreRefused) {
  const auto& bits8 = Sample("bits8.bmp").bytes;
  const auto& bits16 = Sample("bits16_565.bmp").bytes;
  const auto& bits24 = Sample("bits24.bmp").bytes;
  const auto& bits32 = Sample("bits32.bmp").bytes;
  const auto& rle8 = Sample("rle8.bmp").bytes;
  const auto& rle4 = Sample("rle4_literal.bmp").bytes;
  const std::uint32_t offset8 = static_cast<std::uint32_t>(BmpDataOffset(bits8));
  // A refusal carries no reason, so a case proves its point only if the rest of the file is sound.
  // The stream cut inside a row therefore also sets its image size to 0, as the old size would
  // reach beyond the file. Negative sizes are in two's complement: 0xFFFFFFFB is -5.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"file header alone", bits32.substr(0, 14)},
      {"no BM signature", "XY" + bits32.substr(2)},
      {"32 bits, last byte cut off", Cut(bits32, 1)},
      {"24 bits, cut to half", bits24.substr(0, bits24.size() / 2)},
      {"8 bits, padding of the last row cut off", Cut(bits8, 1)},
      {"pixel data offset beyond the end", PutU32(bits32, 10, uint32_t(bits32.size() + 1))},
      {"pixel data offset inside the palette", PutU32(bits8, 10, offset8 - 4)},
      {"pixel data offset inside the header", PutU32(bits32, 10, 20)},
      {"unknown header size", PutU32(bits32, 14, 64)},
      {"no planes", PutU16(bits32, kPlanesAt, 0)},
      {"width 0", PutU32(bits32, 18, 0)},
      {"height 0", PutU32(bits32, kHeightAt, 0)},
      {"negative width", PutU32(bits32, 18, 0xFFFFFFFB)},
      {"width above the limit", PutU32(bits32, 18, kMaxBitmapSide + 1)},
      {"unknown depth", PutU16(bits32, kBitCountAt, 2)},
      {"JPEG compression", PutU32(bits32, kCompressionAt, 4)},
      {"colours used above the depth", PutU32(bits8, kColorsUsedAt, 257)},
      {"palette index beyond the colours used",
       [&] {
         // Index 8 fits in 8 bits, so only the check against the palette's count of colours can
         // refuse it.
         std::string b = bits8;
         b[offset8] = 8;
         return b;
       }()},
      {"bit fields on 24 bits", PutU32(bits24, kCompressionAt, 3)},
      {"bit fields overlap", PutU32(bits16, kMasksAt + 4, 0xFFE0)},
      {"bit field empty", PutU32(bits16, kMasksAt + 8, 0)},
      {"bit field with a gap", PutU32(bits16, kMasksAt + 8, 0x0015)},
      {"16-bit mask beyond 16 bits", PutU32(bits16, kMasksAt, 0x1F0000)},
      {"RLE8 on 4 bits", PutU16(rle8, kBitCountAt, 4)},
      {"RLE8 top-down", PutU32(rle8, kHeightAt, 0xFFFFFFFD)},
      {"RLE8 image size beyond the file", PutU32(rle8, kImageSizeAt, 4096)},
      {"RLE8 stream cut inside a row", PutU32(Cut(rle8, 4), kImageSizeAt, 0)},
      {"RLE8 stream ends on an odd byte", WithData("rle8.bmp", std::string("\5\1\0", 3))},
      {"RLE8 run overruns the row", WithData("rle8.bmp", std::string("\6\1\0\1", 4))},
      {"RLE8 run above the top row", WithData("rle8.bmp", std::string("\0\2\0\3\1\1\0\1", 8))},
      {"RLE8 delta beyond the row", WithData("rle8.bmp", std::string("\0\2\6\0\0\1", 6))},
      {"RLE8 delta beyond the top", WithData("rle8.bmp", std::string("\0\2\1\3\0\1", 6))},
      {"RLE8 end of line past the top",
       WithData("rle8.bmp", std::string("\0\0\0\0\0\0\0\0\0\1", 10))},
      {"RLE8 literal run cut short", WithData("rle8.bmp", std::string("\0\5\1\1", 4))},
      {"RLE8 index beyond the colours used", WithData("rle8.bmp", std::string("\1\x09\0\1", 4))},
      {"RLE4 literal run overruns the row",
       [&] {
         std::string b = rle4;
         // A literal run opens with a 0 and then its pixel count; 7 pixels do not fit a row of 5.
         b[BmpDataOffset(b) + 1] = 7;
         return b;
       }()},
      {"RLE4 stream without end that stops early",
       WithData("rle4.bmp", std::string("\5\x11\0\0", 4))},
      {"more pixels than the limit",
       [&] {
         std::string b = WithData("rle8.bmp", std::string("\0\1", 2));
         // 16384 x 1025 is one row more than the 16384 x 1024 pixels that equal 4096 x 4096. The
         // stream is a bare end-of-bitmap code, which is valid, so the size alone is wrong.
         return PutU32(PutU32(b, 18, 16384), kHeightAt, 1025);
       }()},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeBmp(c.bytes)) << c.what;
}

// In the delta case, 0 2 2 1 moves from the bottom-left to column 2 of the middle row, and 1 1
// sets one pixel there: rgb[5 + 2]. The last case has no end-of-bitmap code but is accepted, since
// its run of five fills the top row.
TEST(BmpReader, PixelsThatRleSkipsTakePaletteEntry0) {
  const std::uint32_t black = 0x000000;
  const std::uint32_t white = 0xFFFFFF;
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::uint32_t> rgb;
  } cases[] = {
      {"end of bitmap at once", WithData("rle8.bmp", std::string("\0\1", 2)),
       std::vector<std::uint32_t>(15, black)},
      {"a delta two right and one up, then one pixel",
       WithData("rle8.bmp", std::string("\0\2\2\1\1\1\0\1", 8)),
       {black, black, black, black, black, black, black, white, black, black, black, black, black,
        black, black}},
      {"end of line after one pixel, stream ending at the image end",
       WithData("rle4.bmp", std::string("\1\x11\0\0\0\0\5\0", 8)),
       {black, black, black, black, black, black, black, black, black, black, white, black, black,
        black, black}},
  };
  for (const auto& c : cases) {
    const std::optional<TPixels> pixels = DecodeBmp(c.bytes);
    ASSERT_TRUE(pixels) << c.what;
    EXPECT_EQ(pixels->rgb, c.rgb) << c.what;
  }
}

TEST(BmpReader, ChannelsOfFewerThan8BitsSpanTheFullRange) {
  // The bottom-left pixel of the 5-5-5 sample: red 16 of 31, green 31, blue 1.
  std::string bytes = Sample("bits16.bmp").bytes;
  bytes = PutU16(bytes, BmpDataOffset(bytes), (16 << 10) | (31 << 5) | 1);
  const std::optional<TPixels> pixels = DecodeBmp(bytes);
  ASSERT_TRUE(pixels);
  // Scaling is by 255 / 31 and rounds: 16 gives 131.6, so 132 or 0x84; 31 gives 0xFF; 1 gives 8.2,
  // so 8.
  EXPECT_EQ(pixels->rgb[10], 0x84FF08u);
}

TEST(BmpReader, TheLargestImageIsAccepted) {
  // Two bytes of stream are enough for 16,777,216 pixels, as skipped pixels are filled in.
  std::string bytes = WithData("rle8.bmp", std::string("\0\1", 2));
  bytes = PutU32(PutU32(bytes, 18, 4096), kHeightAt, 4096);
  const std::optional<TPixels> pixels = DecodeBmp(bytes);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->rgb.size(), static_cast<size_t>(kMaxBitmapPixels));
}

}  // namespace
}  // namespace glyphsmith
