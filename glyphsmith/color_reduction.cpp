/*
 * Reduces pixel colours to fixed level tables when the palette is in use, formats them as text and
 * gives listed colours their XPM pixel codes. A code is derived from the colour's position in the
 * sorted TColorList, so all colours must be added before the first code is taken. Colour strings
 * are parsed back to numbers for the same lookup. A malformed string, an unlisted colour or an
 * index without a code raises TGlyphError.
 */
#include "color_reduction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QtGlobal>

#include "glyph_error.h"

namespace glyphsmith {

bool UseGarminPalette = false;

namespace {

int Distance(int a, int b) { return a > b ? a - b : b - a; }

// NearestLevel of every byte value for one table, computed once.
template <size_t N>
std::array<std::uint8_t, 256> SnapTable(const std::array<std::uint8_t, N>& levels) {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = NearestLevel(static_cast<std::uint8_t>(v), levels);
  return table;
}

std::uint32_t ParseColorString(std::string_view colorStr) {
  // Exactly six digits keep the result within 24 bits.
  if (colorStr.size() != 6)
    throw TGlyphError(
        Message(QT_TRANSLATE_NOOP("glyphsmith", "Invalid colour string \"%1\""), {colorStr}));
  std::uint32_t rgb = 0;
  for (const char c : colorStr) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0)
      throw TGlyphError(
          Message(QT_TRANSLATE_NOOP("glyphsmith", "Invalid colour string \"%1\""), {colorStr}));
    rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
  }
  return rgb;
}

}  // namespace

std::uint8_t NearestLevel(std::uint8_t value, std::span<const std::uint8_t> levels) {
  for (size_t i = 0; i + 1 < levels.size(); ++i) {
    const int low = levels[i];
    const int high = levels[i + 1];
    if (value >= low && value < high) {
      // Between 57 and 123 the threshold is 57 + 33 = 90, so 89 goes to 57 and 90 goes to 123.
      const int threshold = low + (high - low) / 2;
      return static_cast<std::uint8_t>(value < threshold ? low : high);
    }
  }
  return levels.empty() ? value : levels.back();  // 255, the last level itself
}

std::uint32_t ReduceColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                          bool usePalette) {
  if (usePalette) {
    // The tables are built on the first call that uses the palette and kept for later ones.
    static const auto redSnap = SnapTable(RedLevels);
    static const auto greenSnap = SnapTable(GreenLevels);
    static const auto blueSnap = SnapTable(BlueLevels);
    static const auto graySnap = SnapTable(GrayLevels);
    // The largest difference between two channels tells colours from near-greys. For (100, 110,
    // 105) it is 10, so red alone decides: 100 is below the threshold of 106 and snaps to 98,
    // giving 0x626262.
    const int spread = std::max({Distance(red, green), Distance(red, blue), Distance(green, blue)});
    if (spread > 16) {
      red = redSnap[red];
      green = greenSnap[green];
      blue = blueSnap[blue];
    } else {
      red = green = blue = graySnap[red];
    }
  }
  return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

std::string ColorText(std::uint32_t rgb) {
  // The mask limits the text to six digits, which fit with the terminating zero.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%.6X", static_cast<unsigned>(rgb & 0xFFFFFFu));
  return buffer;
}

std::string ColorString(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool usePalette) {
  return ColorText(ReduceColor(red, green, blue, usePalette));
}

std::string ColorString(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return ColorString(red, green, blue, UseGarminPalette);
}

std::string_view BlankCodes(int charsPerPixel) { return charsPerPixel == 1 ? " " : "  "; }

void TColorList::Add(std::uint32_t rgb) {
  const auto it = std::lower_bound(FColors.begin(), FColors.end(), rgb);
  // An insertion moves the larger colours up by one, so indexes and codes taken earlier may no
  // longer match.
  if (it == FColors.end() || *it != rgb) FColors.insert(it, rgb);
}

int TColorList::IndexOf(std::uint32_t rgb) const {
  const auto it = std::lower_bound(FColors.begin(), FColors.end(), rgb);
  return it != FColors.end() && *it == rgb ? static_cast<int>(it - FColors.begin()) : -1;
}

std::vector<std::string> TColorList::Strings() const {
  std::vector<std::string> strings;
  strings.reserve(FColors.size());
  for (const std::uint32_t rgb : FColors) strings.push_back(ColorText(rgb));
  return strings;
}

std::string PixelCodeOfIndex(int index, int charsPerPixel) {
  // Any charsPerPixel other than 1 is treated as 2. The range check keeps both lookups below
  // within the 16 characters.
  const int codes = charsPerPixel == 1 ? 16 : 256;
  if (index < 0 || index >= codes) {
    throw TGlyphError(Message(
        QT_TRANSLATE_NOOP("glyphsmith", "No pixel code of %1 character(s) for colour index %2"),
        {std::to_string(charsPerPixel), std::to_string(index)}));
  }
  if (charsPerPixel == 1) return std::string(1, PixelCodeChars[index]);
  // The index is written as two base-16 digits: 35 is 2 and 3, which gives "%?".
  return {PixelCodeChars[index / 16], PixelCodeChars[index % 16]};
}

std::string PixelCode(const TColorList& colorList, std::uint32_t rgb, int charsPerPixel) {
  const int index = colorList.IndexOf(rgb);
  if (index < 0)
    throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "The colour list holds no colour %1"),
                              {ColorText(rgb)}));
  return PixelCodeOfIndex(index, charsPerPixel);
}

std::string PixelCode(const TColorList& colorList, std::string_view colorStr, int charsPerPixel) {
  // Parsing to a number first makes lower-case and upper-case strings find the same entry.
  return PixelCode(colorList, ParseColorString(colorStr), charsPerPixel);
}

}  // namespace glyphsmith
