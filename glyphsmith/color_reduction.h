#pragma once
// Colour reduction to the Garmin palette and XPM pixel codes.
// A colour is held as the number 0xRRGGBB; its colour string is that number as
// six upper-case hexadecimal digits, so text order and number order agree.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith {

inline constexpr std::array<std::uint8_t, 5> RedLevels{0, 57, 123, 189, 255};
inline constexpr std::array<std::uint8_t, 6> GreenLevels{0, 48, 101, 149, 202, 255};
inline constexpr std::array<std::uint8_t, 8> BlueLevels{0, 32, 65, 106, 139, 180, 213, 255};
inline constexpr std::array<std::uint8_t, 16> GrayLevels{0,   16,  32,  49,  65,  82,  98,  115,
                                                         131, 148, 164, 180, 197, 213, 230, 255};

// The 16 code characters; neither "0" nor the blank is among them.
inline constexpr std::string_view PixelCodeChars = "!#%?$*=123456789";

// Program-wide "Garmin Palette" option, false at start; set from the check box
// cbGarminColors when a build starts and read by ColorString(r, g, b).
extern bool UseGarminPalette;

// The level of an ascending table (first entry 0, last 255) that the value
// snaps to: below Levels[i] + (Levels[i+1] - Levels[i]) div 2 it stays at
// Levels[i], at or above it goes to Levels[i+1].
std::uint8_t NearestLevel(std::uint8_t value, std::span<const std::uint8_t> levels);

// The colour a pixel has after reduction: unchanged without the palette; with
// it, a spread above 16 snaps each channel to its table, otherwise the grey
// level of the red channel goes to all three.
std::uint32_t ReduceColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool usePalette);
// "RRGGBB" of 0xRRGGBB.
std::string ColorText(std::uint32_t rgb);
std::string ColorString(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool usePalette);
std::string ColorString(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The code of transparent pixels: " " or "  ".
std::string_view BlankCodes(int charsPerPixel);

// FColorList: colours kept in ascending order, without duplicates.
class TColorList {
 public:
  void Clear() { FColors.clear(); }
  // Adds a colour unless the list holds it already.
  void Add(std::uint32_t rgb);
  int Count() const { return static_cast<int>(FColors.size()); }
  // The position of a colour, or -1.
  int IndexOf(std::uint32_t rgb) const;
  const std::vector<std::uint32_t>& Colors() const { return FColors; }
  std::vector<std::string> Strings() const;

 private:
  std::vector<std::uint32_t> FColors;
};

// The code of the entry at `index`: one character for charsPerPixel 1, two
// ("!!", "!#", ... "99") for 2. Throws TGlyphError when the index has no code.
std::string PixelCodeOfIndex(int index, int charsPerPixel);
// The code of a colour (or colour string) that the list holds. Throws
// TGlyphError for a colour that it does not hold.
std::string PixelCode(const TColorList& colorList, std::uint32_t rgb, int charsPerPixel);
std::string PixelCode(const TColorList& colorList, std::string_view colorStr, int charsPerPixel);

}  // namespace glyphsmith
