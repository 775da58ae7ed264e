/*
 * Builds small BMP files in memory, together with the colours a reader should get from them.
 * MakeBmpSample makes the palette, masks and pixel data first, because the header records their
 * sizes and the data offset, then writes the header and appends them in file order. Pixel bytes
 * and expected colours both come from one picture through IndexAt, so a change to the picture
 * reaches both. BmpSamples lists the forms to build, and BmpDataOffset reads the offset field back
 * from finished bytes.
 */
#include "bmp_samples.h"

#include <stdexcept>

namespace glyphsmith::test {
namespace {

// An odd width makes rows need padding and leaves a half-filled byte at 1 and 4 bits.
constexpr int kWidth = 5;
constexpr int kHeight = 3;

// Colours whose channels are 0 or 255, exact in every depth.
constexpr std::uint32_t kColours[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                       0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};

// The picture as colour numbers, rows from the top: runs for RLE to find.
constexpr int kPicture[kHeight][kWidth] = {{0, 0, 0, 1, 1}, {2, 3, 3, 3, 4}, {5, 6, 7, 7, 0}};

// Low byte first, as BMP stores numbers: 0x1234 becomes 34 12.
void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// Blue goes first, the order of both palette entries and 24-bit pixels.
void PutRgb(std::string& s, std::uint32_t rgb) {
  s += static_cast<char>(rgb & 0xFF);
  s += static_cast<char>((rgb >> 8) & 0xFF);
  s += static_cast<char>((rgb >> 16) & 0xFF);
}

int ColourCount(int bitCount) { return bitCount == 1 ? 2 : 8; }

// At 1 bit the numbers fold to 0 and 1, so the middle row 2 3 3 3 4 becomes 0 1 1 1 0.
int IndexAt(const TBmpForm& form, int x, int y) {
  return kPicture[y][x] % ColourCount(form.bitCount);
}

// One row of uncompressed pixels, padded to four bytes.
std::string PlainRow(const TBmpForm& form, int y) {
  std::string row;
  if (form.bitCount <= 8) {
    int bits = 0;
    unsigned byte = 0;
    for (int x = 0; x < kWidth; ++x) {
      byte = (byte << form.bitCount) | static_cast<unsigned>(IndexAt(form, x, y));
      bits += form.bitCount;
      if (bits == 8) {
        row += static_cast<char>(byte);
        bits = 0;
        byte = 0;
      }
    }
    // Pixels fill a byte from its high bits, so a partial last byte is shifted up: 01110 at 1 bit
    // is 0x0E and is stored as 0x70.
    if (bits > 0) row += static_cast<char>(byte << (8 - bits));
  } else {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t rgb = kColours[IndexAt(form, x, y)];
      const std::uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      if (form.bitCount == 16 && form.compression == 3) {
        Put16(row, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));  // 5-6-5
      } else if (form.bitCount == 16) {
        Put16(row, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));  // 5-5-5
      } else {
        PutRgb(row, rgb);
        if (form.bitCount == 32) row += static_cast<char>(x * 0x33);  // never alpha
      }
    }
  }
  // Rounds up to a multiple of four: 15 bytes at 24 bits become 16.
  row.resize((row.size() + 3) / 4 * 4, '\0');
  return row;
}

// One row as RLE codes: repeats, or one literal run.
std::string RleRow(const TBmpForm& form, int y) {
  const bool rle8 = form.compression == 1;
  std::string row;
  if (form.literalRuns) {
    row += '\0';
    // The count is in pixels, not bytes, and must be at least 3, because 0, 1 and 2 after a zero
    // byte are RLE control codes.
    row += static_cast<char>(kWidth);
    std::string data;
    for (int x = 0; x < kWidth; x += rle8 ? 1 : 2) {
      const int high = IndexAt(form, x, y);
      const int low = rle8 || x + 1 >= kWidth ? 0 : IndexAt(form, x + 1, y);
      data += static_cast<char>(rle8 ? high : (high << 4) | low);
    }
    // Literal data must end on a 16-bit boundary: 5 bytes become 6 in RLE8, 3 become 4 in RLE4.
    if (data.size() % 2 != 0) data += '\0';
    return row + data;
  }
  for (int x = 0; x < kWidth;) {
    int run = 1;
    while (x + run < kWidth && IndexAt(form, x + run, y) == IndexAt(form, x, y)) ++run;
    row += static_cast<char>(run);
    const int index = IndexAt(form, x, y);
    // RLE4 repeats a pair of pixels, so both halves hold the same number: the top row is 03 00 02
    // 11, against 03 00 02 01 in RLE8.
    row += static_cast<char>(rle8 ? index : (index << 4) | index);
    x += run;
  }
  return row;
}

std::string PixelData(const TBmpForm& form) {
  std::string data;
  for (int i = 0; i < kHeight; ++i) {
    // BMP rows run from the bottom up unless the form is top-down.
    const int y = form.topDown ? i : kHeight - 1 - i;
    if (form.compression == 1 || form.compression == 2) {
      data += RleRow(form, y);
      // The length is given because a plain "\0\0" would make an empty string.
      if (i + 1 < kHeight) data += std::string("\0\0", 2);  // end of line
    } else {
      data += PlainRow(form, y);
    }
  }
  if ((form.compression == 1 || form.compression == 2) && form.endOfBitmap) {
    data += std::string("\0\1", 2);
  }
  return data;
}

// The masks of a bit-field form: red, green, blue, alpha.
std::vector<std::uint32_t> Masks(const TBmpForm& form) {
  if (form.compression != 3) return {0, 0, 0, 0};
  if (form.bitCount == 16) return {0xF800, 0x07E0, 0x001F, 0};
  return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

}  // namespace

TBmpSample MakeBmpSample(const std::string& name, const TBmpForm& form) {
  const bool core = form.headerSize == 12;
  std::string palette;
  std::uint32_t colorsUsed = 0;
  if (form.bitCount <= 8) {
    // 8 bits name their 8 colours; smaller depths fill the whole table.
    const int entries = form.bitCount == 8 && !core ? 8 : 1 << form.bitCount;
    // Zero in this field means a full table, so only the shortened palette states its count.
    if (form.bitCount == 8 && !core) colorsUsed = 8;
    for (int i = 0; i < entries; ++i) {
      // Entries no pixel uses are grey, such as 8 to 15 at 4 bits, so a wrong index shows up as a
      // colour outside the picture.
      PutRgb(palette, i < ColourCount(form.bitCount) ? kColours[i] : 0x808080);
      if (!core) palette += '\0';
    }
  }
  std::string masks;
  if (form.compression == 3 && form.headerSize == 40) {
    // A 40-byte header has no mask fields, so three masks follow it, before the palette; longer
    // headers hold all four themselves.
    for (int i = 0; i < 3; ++i) Put32(masks, Masks(form)[static_cast<size_t>(i)]);
  }
  const std::string data = PixelData(form);
  // For example 14 + 40 + 12 = 66 for bits16_565.bmp and 14 + 40 + 32 = 86 for bits8.bmp.
  const auto dataOffset =
      static_cast<std::uint32_t>(14 + form.headerSize + masks.size() + palette.size());

  std::string s = "BM";
  Put32(s, dataOffset + static_cast<std::uint32_t>(data.size()));
  Put32(s, 0);
  Put32(s, dataOffset);
  Put32(s, static_cast<std::uint32_t>(form.headerSize));
  if (core) {
    Put16(s, kWidth);
    Put16(s, kHeight);
    Put16(s, 1);
    Put16(s, static_cast<std::uint32_t>(form.bitCount));
  } else {
    Put32(s, kWidth);
    // A negative height marks top-down rows; the cast keeps its two's complement bits, so -3 is
    // written as 0xFFFFFFFD.
    Put32(s, static_cast<std::uint32_t>(form.topDown ? -kHeight : kHeight));
    Put16(s, 1);
    Put16(s, static_cast<std::uint32_t>(form.bitCount));
    Put32(s, static_cast<std::uint32_t>(form.compression));
    Put32(s, static_cast<std::uint32_t>(data.size()));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, colorsUsed);
    Put32(s, 0);
    if (form.headerSize >= 56) {
      for (const std::uint32_t mask : Masks(form)) Put32(s, mask);
    }
    if (form.headerSize >= 108) {
      Put32(s, 0x73524742);                      // 'sRGB'
      for (int i = 0; i < 12; ++i) Put32(s, 0);  // end points and gamma
    }
    if (form.headerSize == 124) {
      Put32(s, 4);  // LCS_GM_IMAGES
      for (int i = 0; i < 3; ++i) Put32(s, 0);
    }
  }
  // Checked before anything is appended, while s holds just the headers; sizes other than 12, 40,
  // 56, 108 and 124 throw here.
  if (s.size() != 14 + static_cast<size_t>(form.headerSize)) {
    throw std::logic_error("header size " + std::to_string(form.headerSize) + " not supported");
  }
  s += masks + palette + data;

  TBmpSample sample{name, s, kWidth, kHeight, {}};
  // Expected colours run from the top row whatever the row order in the file.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) sample.rgb.push_back(kColours[IndexAt(form, x, y)]);
  }
  return sample;
}

std::vector<TBmpSample> BmpSamples() {
  const std::pair<const char*, TBmpForm> forms[] = {
      {"bits1.bmp", {40, 1, 0}},
      {"bits4.bmp", {40, 4, 0}},
      {"bits8.bmp", {40, 8, 0}},
      {"bits16.bmp", {40, 16, 0}},
      {"bits16_565.bmp", {40, 16, 3}},
      {"bits24.bmp", {40, 24, 0}},
      {"bits32.bmp", {40, 32, 0}},
      {"v3_bits16_565.bmp", {56, 16, 3}},
      {"v4_bits4.bmp", {108, 4, 0}},
      {"v5_bits32_alpha.bmp", {124, 32, 3}},
      {"core_bits1.bmp", {12, 1, 0}},
      {"core_bits8.bmp", {12, 8, 0}},
      {"core_bits24.bmp", {12, 24, 0}},
      {"topdown_bits24.bmp", {40, 24, 0, true}},
      {"topdown_bits8.bmp", {40, 8, 0, true}},
      {"rle8.bmp", {40, 8, 1}},
      {"rle8_literal.bmp", {40, 8, 1, false, true}},
      {"rle8_no_end_code.bmp", {40, 8, 1, false, false, false}},
      {"rle4.bmp", {40, 4, 2}},
      {"rle4_literal.bmp", {40, 4, 2, false, true}},
  };
  std::vector<TBmpSample> samples;
  for (const auto& [name, form] : forms) samples.push_back(MakeBmpSample(name, form));
  return samples;
}

// Goes from the highest byte down, so 36 00 00 00 gives 54; at() throws std::out_of_range when the
// bytes end before the field does.
std::size_t BmpDataOffset(const std::string& bytes) {
  std::size_t offset = 0;
  for (int i = 3; i >= 0; --i) {
    offset = offset * 256 + static_cast<unsigned char>(bytes.at(kBmpDataOffsetAt + size_t(i)));
  }
  return offset;
}

}  // namespace glyphsmith::test
