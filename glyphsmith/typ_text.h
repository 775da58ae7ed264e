#pragma once
// The TYP source text: the fixed header with its draw-order list,
// one area pattern and two line patterns, then one point entry per visible
// section of Icons.ini, each drawing an icon bitmap as an XPM-style picture.
//
// Decisions on the points the format leaves open (the text must always
// compile: every pixel code used has a colour line or is the blank code, and
// the picture header's colour count equals the colour lines with the
// transparent line):
// - An opaque pixel whose reduced colour equals the transparent colour's string
//   stays opaque: that entry then gets a colour line of its own like any other
//   entry, and the colour count of the picture header counts it (list entries
//   plus one).
// - An icon whose colour list would hold more than 256 entries without the
//   palette (two-character codes cover 256) is drawn reduced to the Garmin
//   palette, that icon alone; with the palette a list holds at most 255.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bmp_reader.h"
#include "color_reduction.h"

namespace glyphsmith {

// The size folders, indexed by the item index of rg_Icons.
inline constexpr std::array<const char*, 2> IconSizeDirs{"16x16", "20x20"};

// The header with the draw-order lines in place of "%s".
std::string TypHeader(std::string_view drawOrderText);
// "Type=0x" + the Type value + ",2" + CR LF.
std::string DrawOrderLine(std::string_view typeValue);
// The section name without its extension (from its last "." on).
std::string BaseName(std::string_view sectionName);

// Reads a BMP file (see bmp_reader.h). Throws TGlyphError "Bitmap image is
// not valid" naming the file when its bytes are not a valid bitmap, and the
// file errors of ReadFileIfExists.
TPixels LoadBitmapPixels(const std::string& path);

// The entries of a size folder, found by file name without regard to ASCII case
// (file names compared in their ANSI form, as Icons.ini holds them).
class TBitmapFolder {
 public:
  explicit TBitmapFolder(std::string folder);  // folder ends with "/"; may be missing
  // The full path of the entry named `ansiFileName` without regard to case
  // that is not a folder (a FIFO or a device is refused when read), or empty
  // text. Of names that differ only in case the exact one wins,
  // otherwise the first in byte order.
  std::string Find(std::string_view ansiFileName) const;

 private:
  std::string FFolder;
  std::vector<std::pair<std::string, std::string>> FEntries;  // lower-cased ANSI name, real name
};

// The point entry of one icon drawn from pixels. Fills colorList (FColorList).
std::string MakePointEntry(const TPixels& pixels, std::string_view baseName,
                           std::string_view typeValue, bool usePalette, TColorList& colorList);
// MakePointEntry: empty text when the size folder holds no bitmap
// base name + ".bmp"; otherwise loads it and draws it.
std::string MakePointEntry(const TBitmapFolder& sizeFolder, std::string_view sectionName,
                           std::string_view typeValue, bool usePalette, TColorList& colorList);

// BuildTypText: the items of FTypLines (header first, then one item per visible
// section, empty when it has no bitmap; a section without a Type value is left
// out of the draw order and of the point entries) from FExeDir + "../MarksIcons/Icons.ini"
// and the size folder FExeDir + IconSizeDirs[sizeIndex] + "/".
std::vector<std::string> BuildTypText(const std::string& exeDir, int sizeIndex, bool usePalette,
                                      TColorList& colorList, std::string& drawOrderText);

// The output file FExeDir + "waybookTYP.TXT".
std::string TypTextPath(const std::string& exeDir);
// Saves the items, each followed by CR LF, replacing the file when complete.
void SaveTypText(const std::string& exeDir, const std::vector<std::string>& typLines);

}  // namespace glyphsmith
