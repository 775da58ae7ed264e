/*
 * Turns the bytes of a BMP file into rows of 0xRRGGBB pixels in two stages. ReadLayout first
 * checks the headers, palette, masks and data range and records them in a TLayout;
 * DecodeUncompressed or DecodeRle then reads the pixels from it. This order is required because
 * TBytes does no bounds checks of its own. Faults that show only in the pixel data, such as an
 * index beyond the palette or a run past the row's end, are caught while decoding. A failure in
 * either stage gives nullopt, not a partial picture.
 */
#include "bmp_reader.h"

#include <bit>
#include <cstddef>

namespace glyphsmith {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Little-endian fields of the file; callers check the range first.
class TBytes {
 public:
  // Keeps only a view, so the caller's bytes must outlive this object.
  explicit TBytes(std::string_view bytes) : FBytes(bytes) {}
  std::size_t Size() const { return FBytes.size(); }
  std::uint8_t U8(std::size_t at) const { return static_cast<std::uint8_t>(FBytes[at]); }
  std::uint16_t U16(std::size_t at) const {
    // Joining single bytes works at odd offsets and on any host byte order: the bytes 42 4D read
    // as 0x4D42.
    return static_cast<std::uint16_t>(U8(at) | (U8(at + 1) << 8));
  }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(U16(at)) | (static_cast<std::uint32_t>(U16(at + 2)) << 16);
  }

 private:
  std::string_view FBytes;
};

// One colour channel of a bit-field mask, scaled to 8 bits.
class TChannel {
 public:
  // The default FMax of 1 lets Value() return 0 instead of dividing by zero.
  TChannel() = default;
  // FMax is computed from FBits, so FBits must stay declared before it. A zero mask gives a shift
  // of 32 and an FMax of 0; Valid() tests the mask before shifting, and ReadMasks drops such a
  // channel before Value() is used. Valid() adds 1 to the shifted mask: 0x07E0 becomes 0x3F + 1 =
  // 0x40, a single bit, while a mask with a gap such as 5 gives 6 and fails. The sum is 64 bits
  // wide, so a full 32-bit mask doesn't wrap.
  explicit TChannel(std::uint32_t mask)
      : FMask(mask),
        FShift(std::countr_zero(mask)),
        FBits(std::popcount(mask)),
        FMax((std::uint64_t{1} << FBits) - 1) {}
  // Non-empty and one run of set bits.
  bool Valid() const { return FMask != 0 && std::has_single_bit((FMask >> FShift) + 1ull); }
  std::uint32_t Mask() const { return FMask; }
  std::uint32_t Value(std::uint32_t pixel) const {
    const std::uint64_t v = (pixel & FMask) >> FShift;
    // Wide channels keep their top 8 bits. Narrow ones are scaled with rounding, so that full
    // intensity becomes 255: for five bits, 31 gives 255 and 16 gives (16 * 255 + 15) / 31 = 132.
    if (FBits >= 8) return static_cast<std::uint32_t>(v >> (FBits - 8));
    return static_cast<std::uint32_t>((v * 255 + FMax / 2) / FMax);
  }

 private:
  std::uint32_t FMask = 0;
  int FShift = 0;
  int FBits = 0;
  std::uint64_t FMax = 1;
};

// What the headers say, once they have been found consistent.
struct TLayout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  TChannel red, green, blue;
  // Entries are 0xRRGGBB. The list stays empty above 8 bits per pixel and may be shorter than the
  // bit depth allows, so an index has to be checked against its size.
  std::vector<std::uint32_t> palette;
  std::size_t dataBegin = 0;
  std::size_t dataEnd = 0;  // RLE: the end of the stream
};

bool KnownHeaderSize(std::uint32_t size) {
  // Apart from the core header, each accepted size is at least 40, which is what lets ReadLayout
  // read fields up to offset 50 after a single size check.
  return size == kCoreHeaderSize || size == kInfoHeaderSize || size == 52 || size == 56 ||
         size == 108 || size == 124;
}

bool ReadPalette(const TBytes& file, std::size_t begin, std::uint32_t count, std::size_t entrySize,
                 std::size_t dataBegin, TLayout& layout) {
  const std::size_t end = begin + count * entrySize;
  // The caller has already checked that dataBegin lies within the file, so this test also keeps
  // the reads below in range.
  if (end > dataBegin) return false;
  layout.palette.reserve(count);
  for (std::size_t at = begin; at < end; at += entrySize) {
    // An entry is stored blue, green, red: the bytes 10 20 30 become 0x302010. A fourth byte,
    // where there is one, is skipped by the step of entrySize.
    layout.palette.push_back((static_cast<std::uint32_t>(file.U8(at + 2)) << 16) |
                             (static_cast<std::uint32_t>(file.U8(at + 1)) << 8) | file.U8(at));
  }
  return true;
}

// The caller must make sure that 12 bytes are present at `at`. Each mask must be one run of bits,
// and no two may share a bit.
bool ReadMasks(const TBytes& file, std::size_t at, TLayout& layout) {
  layout.red = TChannel(file.U32(at));
  layout.green = TChannel(file.U32(at + 4));
  layout.blue = TChannel(file.U32(at + 8));
  const std::uint32_t r = layout.red.Mask();
  const std::uint32_t g = layout.green.Mask();
  const std::uint32_t b = layout.blue.Mask();
  if (!layout.red.Valid() || !layout.green.Valid() || !layout.blue.Valid()) return false;
  if ((r & g) != 0 || (r & b) != 0 || (g & b) != 0) return false;
  // A 16-bit pixel has no upper half, so its masks must lie in the low 16 bits.
  return layout.bitCount == 32 || ((r | g | b) >> 16) == 0;
}

std::optional<TLayout> ReadLayout(const TBytes& file) {
  // 18 bytes cover the header size field at offset 14; nothing beyond it is read until that size
  // has been checked.
  if (file.Size() < kFileHeaderSize + 4 || file.U16(0) != 0x4D42) return std::nullopt;  // "BM"
  const std::uint32_t dataOffset = file.U32(10);
  const std::uint32_t headerSize = file.U32(14);
  if (!KnownHeaderSize(headerSize) || file.Size() < kFileHeaderSize + headerSize) {
    return std::nullopt;
  }
  TLayout layout;
  std::uint32_t colorsUsed = 0;
  std::uint32_t imageSize = 0;
  std::size_t paletteEntrySize = 4;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t planes = 0;
  // The core header has unsigned 16-bit sides, no compression field and three-byte palette
  // entries. Its rows therefore run bottom-up and the compression stays kBiRgb.
  if (headerSize == kCoreHeaderSize) {
    width = file.U16(18);
    height = file.U16(20);
    planes = file.U16(22);
    layout.bitCount = file.U16(24);
    paletteEntrySize = 3;
    if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 &&
        layout.bitCount != 24) {
      return std::nullopt;
    }
  } else {
    width = static_cast<std::int32_t>(file.U32(18));
    height = static_cast<std::int32_t>(file.U32(22));
    planes = file.U16(26);
    layout.bitCount = file.U16(28);
    layout.compression = file.U32(30);
    imageSize = file.U32(34);
    colorsUsed = file.U32(46);
  }
  // A negative height marks rows stored from the top. In 64 bits even the lowest 32-bit value can
  // be negated without overflow, and the side limit then rejects it.
  if (height < 0) {
    layout.topDown = true;
    height = -height;
  }
  // The sides are limited before they are multiplied, so the product stays small.
  if (planes != 1 || width <= 0 || height <= 0 || width > kMaxBitmapSide ||
      height > kMaxBitmapSide || width * height > kMaxBitmapPixels) {
    return std::nullopt;
  }
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);

  std::size_t paletteBegin = kFileHeaderSize + headerSize;
  switch (layout.compression) {
    case kBiRgb:
      // Fixed masks for the plain formats let them share the channel code with bit-field images.
      if (layout.bitCount == 16) {
        layout.red = TChannel(0x7C00);
        layout.green = TChannel(0x03E0);
        layout.blue = TChannel(0x001F);
      } else if (layout.bitCount == 24 || layout.bitCount == 32) {
        layout.red = TChannel(0xFF0000);
        layout.green = TChannel(0x00FF00);
        layout.blue = TChannel(0x0000FF);
      } else if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8) {
        return std::nullopt;
      }
      break;
    case kBiRle8:
    case kBiRle4:
      if (layout.bitCount != (layout.compression == kBiRle8 ? 8 : 4) || layout.topDown) {
        return std::nullopt;
      }
      break;
    case kBiBitfields:
      if (layout.bitCount != 16 && layout.bitCount != 32) return std::nullopt;
      // The 40-byte header is followed by the three masks; larger headers hold them.
      if (headerSize == kInfoHeaderSize) {
        // The palette now starts after the masks, at 14 + 40 + 12 = 66.
        paletteBegin += 12;
        if (file.Size() < paletteBegin) return std::nullopt;
      }
      // Offset 54 serves both cases: right behind a 40-byte header, or inside a larger one, whose
      // smallest accepted size of 52 ends at 66, just after the masks.
      if (!ReadMasks(file, kFileHeaderSize + kInfoHeaderSize, layout)) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }

  // Must come before the size checks below: it keeps file.Size() - dataOffset from wrapping
  // around.
  if (dataOffset < paletteBegin || dataOffset > file.Size()) return std::nullopt;
  if (layout.bitCount <= 8) {
    // A colour count of 0 means a full table, 16 entries at 4 bits. Above 8 bits the count is
    // ignored.
    const std::uint32_t maxColors = std::uint32_t{1} << layout.bitCount;
    if (colorsUsed > maxColors) return std::nullopt;
    if (!ReadPalette(file, paletteBegin, colorsUsed != 0 ? colorsUsed : maxColors, paletteEntrySize,
                     dataOffset, layout)) {
      return std::nullopt;
    }
  }

  layout.dataBegin = dataOffset;
  if (layout.compression == kBiRle8 || layout.compression == kBiRle4) {
    // The stream is as long as the header says, or runs to the end of the file.
    if (imageSize > file.Size() - dataOffset) return std::nullopt;
    layout.dataEnd = imageSize != 0 ? dataOffset + imageSize : file.Size();
  } else {
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, which round up
    // to 3 words or 12 bytes. DecodeUncompressed repeats this formula, and the two must agree
    // because its reads rely on the size checked here.
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bitCount) +
         31) /
        32 * 4;
    const std::uint64_t size = stride * static_cast<std::uint64_t>(layout.height);
    if (size > file.Size() - dataOffset) return std::nullopt;
    layout.dataEnd = dataOffset + static_cast<std::size_t>(size);
  }
  return layout;
}

std::size_t PixelCount(const TLayout& layout) {
  return static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
}

// The image row of the n-th row stored in the file.
int ImageRow(const TLayout& layout, int fileRow) {
  // In a bottom-up image 10 rows high, file row 0 is image row 9.
  return layout.topDown ? fileRow : layout.height - 1 - fileRow;
}

std::optional<TPixels> DecodeUncompressed(const TBytes& file, const TLayout& layout) {
  TPixels pixels{layout.width, layout.height, std::vector<std::uint32_t>(PixelCount(layout))};
  const std::size_t stride =
      (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bitCount) + 31) /
      32 * 4;
  const std::size_t paletteSize = layout.palette.size();
  for (int fileRow = 0; fileRow < layout.height; ++fileRow) {
    const std::size_t row = layout.dataBegin + static_cast<std::size_t>(fileRow) * stride;
    std::uint32_t* out = pixels.rgb.data() + static_cast<std::size_t>(ImageRow(layout, fileRow)) *
                                                 static_cast<std::size_t>(layout.width);
    for (int x = 0; x < layout.width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      std::uint32_t value = 0;
      switch (layout.bitCount) {
        case 1:
        case 4:
        case 8: {
          const std::size_t bit = ux * static_cast<std::size_t>(layout.bitCount);
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4, the upper
          // half of the byte, and x = 1 gives shift 0, the lower half.
          const int shift = 8 - layout.bitCount - static_cast<int>(bit % 8);
          const std::uint32_t index =
              (file.U8(row + bit / 8) >> shift) & ((1u << layout.bitCount) - 1);
          if (index >= paletteSize) return std::nullopt;
          out[x] = layout.palette[index];
          // Goes on to the next x, past the channel code below, as the palette entry is already a
          // finished colour.
          continue;
        }
        case 16:
          value = file.U16(row + ux * 2);
          break;
        case 24:
          value = static_cast<std::uint32_t>(file.U8(row + ux * 3)) |
                  (static_cast<std::uint32_t>(file.U8(row + ux * 3 + 1)) << 8) |
                  (static_cast<std::uint32_t>(file.U8(row + ux * 3 + 2)) << 16);
          break;
        default:
          // Only 32 bits can arrive here, since ReadLayout admits no other depth.
          value = file.U32(row + ux * 4);
          break;
      }
      out[x] = (layout.red.Value(value) << 16) | (layout.green.Value(value) << 8) |
               layout.blue.Value(value);
    }
  }
  return pixels;
}

// RLE8 and RLE4: pairs of (count, value) runs, and escapes after a zero count:
// 0 end of line, 1 end of bitmap, 2 delta (dx, dy), n >= 3 n literal indexes
// padded to an even number of bytes. Rows run from the bottom.
std::optional<TPixels> DecodeRle(const TBytes& file, const TLayout& layout) {
  const bool rle8 = layout.compression == kBiRle8;
  const int width = layout.width;
  const int height = layout.height;
  // Starting at 0 is what gives skipped pixels palette entry 0.
  std::vector<std::uint8_t> indexes(PixelCount(layout), 0);
  const auto put = [&](int x, int y, std::uint32_t index) {
    // The write happens before the index is tested, so callers must have checked x and y first. A
    // false result means that the palette has no such entry.
    indexes[static_cast<std::size_t>(ImageRow(layout, y)) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(index);
    return index < layout.palette.size();
  };
  int x = 0;
  int y = 0;
  bool ended = false;
  std::size_t at = layout.dataBegin;
  while (at < layout.dataEnd) {
    if (layout.dataEnd - at < 2) return std::nullopt;
    const int count = file.U8(at);
    const std::uint8_t value = file.U8(at + 1);
    at += 2;
    if (count > 0) {
      // x never exceeds width, so width - x is the room left in the row. y may equal height after
      // the last end of line, when only codes that draw nothing can follow.
      if (y >= height || count > width - x) return std::nullopt;
      for (int i = 0; i < count; ++i) {
        // An RLE4 run alternates between the two halves of its byte: count 5 with value 0x12 draws
        // 1 2 1 2 1.
        const std::uint32_t index = rle8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F);
        if (!put(x + i, y, index)) return std::nullopt;
      }
      x += count;
    } else if (value == 0) {  // end of line
      if (y >= height) return std::nullopt;
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      ended = true;
      break;
    } else if (value == 2) {  // delta
      if (layout.dataEnd - at < 2) return std::nullopt;
      x += file.U8(at);
      y += file.U8(at + 1);
      at += 2;
      // A delta may stop just past a row's last pixel, or at the start of the row after the image,
      // the same position that the final end of line leaves.
      if (!(y < height && x <= width) && !(y == height && x == 0)) return std::nullopt;
    } else {  // literal indexes
      const int literal = value;
      const std::size_t bytes =
          rle8 ? static_cast<std::size_t>(literal) : static_cast<std::size_t>(literal + 1) / 2;
      // Five literals take 5 bytes padded to 6 in RLE8, and 3 bytes padded to 4 in RLE4. The
      // padding must be present as well.
      const std::size_t padded = bytes + bytes % 2;
      if (layout.dataEnd - at < padded || y >= height || literal > width - x) {
        return std::nullopt;
      }
      for (int i = 0; i < literal; ++i) {
        const std::uint8_t byte = file.U8(at + static_cast<std::size_t>(rle8 ? i : i / 2));
        const std::uint32_t index = rle8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F);
        if (!put(x + i, y, index)) return std::nullopt;
      }
      x += literal;
      at += padded;
    }
  }
  // Without an end-of-bitmap code the stream must stop where the image ends.
  if (!ended && !(y == height && x == 0) && !(y == height - 1 && x == width)) return std::nullopt;

  TPixels pixels{width, height, std::vector<std::uint32_t>(indexes.size())};
  // No bounds check is needed: each stored index passed put() or is the initial 0, and ReadPalette
  // was given a count of at least 1.
  for (std::size_t i = 0; i < indexes.size(); ++i) pixels.rgb[i] = layout.palette[indexes[i]];
  return pixels;
}

}  // namespace

std::optional<TPixels> DecodeBmp(std::string_view bytes) {
  const TBytes file(bytes);
  const std::optional<TLayout> layout = ReadLayout(file);
  if (!layout) return std::nullopt;
  if (layout->compression == kBiRle8 || layout->compression == kBiRle4) {
    return DecodeRle(file, *layout);
  }
  return DecodeUncompressed(file, *layout);
}

}  // namespace glyphsmith
