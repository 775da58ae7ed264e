/*
 * Builds the TYP source text from the icon index and one folder of bitmaps. BuildTypText reads the
 * index, collects the draw order into the header, then tries to make a point entry for each
 * visible section with a type: the section's base name is looked up in TBitmapFolder, the bitmap
 * decoded, its colours listed and its pixels written as character codes. The caller's colour list
 * is working space that is cleared for each icon, so afterwards it holds the last icon's colours.
 * SaveTypText writes the returned pieces in order.
 */
#include "typ_text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include <QtGlobal>
#include "file_io.h"

#include "glyph_error.h"
#include "icon_index.h"
#include "ini_file.h"

namespace glyphsmith {
namespace {

constexpr std::string_view kHeaderHead =
    ";=========== Tarn2TYP ======\r\n"
    "\r\n"
    "\r\n"
    "[_id]\r\n"
    "ProductCode=1\r\n"
    "FID=4594\r\n"
    "CodePage=1251\r\n"
    "[End]\r\n"
    "\r\n"
    "[_comments]\r\n"
    "[End]\r\n"
    "\r\n"
    "[_drawOrder]\r\n";

// Its first line closes the draw order that kHeaderHead opened, and the rows of AreaPatternRows
// have to follow at once: the Xpm line promises 32 rows of 32 characters in 2 colours, one
// character each.
constexpr std::string_view kPolygonHead =
    "[End]\r\n"
    "\r\n"
    "\r\n"
    "[_polygon]\r\n"
    "Type=0x1101b\r\n"
    "ExtendedLabels=Y\r\n"
    "Xpm=\"32 32 2 1\"\r\n"
    "\"! c #6A0000\"\r\n"
    "\"  c none\"\r\n";

constexpr std::string_view kLines =
    "[end]\r\n"
    "\r\n"
    "[_line]\r\n"
    "Type=0x10f16\r\n"
    "UseOrientation=Y\r\n"
    "Xpm=\"32 2 4  1\"\r\n"
    "\"! c #FFFFFF\"\r\n"
    "\"# c #000000\"\r\n"
    "\"3 c #626262\"\r\n"
    "\"4 c #E6E6E6\"\r\n"
    "\"!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#\"\r\n"
    "\"#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!\"\r\n"
    "ExtendedLabels=N\r\n"
    "[end]\r\n"
    "\r\n"
    "[_line]\r\n"
    "Type=0x10f17\r\n"
    "UseOrientation=Y\r\n"
    "Xpm=\"32 2 4  1\"\r\n"
    "\"! c #00CA20\"\r\n"
    "\"# c #FFFF00\"\r\n"
    "\"3 c #00CA20\"\r\n"
    "\"4 c #FFFF00\"\r\n"
    "\"#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!\"\r\n"
    "\"!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#!#\"\r\n"
    "ExtendedLabels=N\r\n"
    "[end]\r\n";

// The 32 rows of the area pattern.
std::string AreaPatternRows() {
  std::string rows;
  for (int row = 1; row <= 32; ++row) {
    rows += '"';
    for (int column = 1; column <= 32; ++column) {
      // Row 1 has dots in columns 1, 5 and so on up to 29, row 3 in columns 3, 7 up to 31, and
      // even rows stay blank.
      const bool dot = (row % 4 == 1 && column % 4 == 1) || (row % 4 == 3 && column % 4 == 3);
      rows += dot ? '!' : ' ';
    }
    rows += "\"\r\n";
  }
  return rows;
}

// An entry that can stand for a bitmap: anything that exists but a folder. A
// FIFO or a device is found, and then refused when it is read.
bool IsBitmapCandidate(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The colour list of an icon: the exact transparent colour and every pixel's
// colour after reduction.
void FillColorList(const TPixels& pixels, bool usePalette, TColorList& colorList) {
  colorList.Clear();
  // The first pixel is added unreduced, so the caller must have ruled out an empty bitmap.
  colorList.Add(pixels.rgb.front());
  for (const std::uint32_t rgb : pixels.rgb) {
    // Each pixel holds its channels in the low 24 bits: 0x112233 is passed on as 0x11, 0x22 and
    // 0x33.
    colorList.Add(ReduceColor(static_cast<std::uint8_t>(rgb >> 16),
                              static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
                              usePalette));
  }
}

}  // namespace

std::string TypHeader(std::string_view drawOrderText) {
  static const std::string areaRows = AreaPatternRows();
  std::string header;
  header.reserve(kHeaderHead.size() + drawOrderText.size() + kPolygonHead.size() + areaRows.size() +
                 kLines.size());
  header += kHeaderHead;
  header += drawOrderText;
  header += kPolygonHead;
  header += areaRows;
  header += kLines;
  return header;
}

std::string DrawOrderLine(std::string_view typeValue) {
  return "Type=0x" + std::string(typeValue) + ",2\r\n";
}

std::string BaseName(std::string_view sectionName) {
  // Cuts at the last dot: "a.b.png" gives "a.b", and a name without a dot stays whole.
  const size_t dot = sectionName.rfind('.');
  return std::string(dot == std::string_view::npos ? sectionName : sectionName.substr(0, dot));
}

TPixels LoadBitmapPixels(const std::string& path) {
  const std::optional<std::string> bytes = ReadFileIfExists(path);
  if (!bytes)
    throw TGlyphError(Message(
        QT_TRANSLATE_NOOP("glyphsmith", "Cannot open file \"%1\". No such file or directory"),
        {path}));
  std::optional<TPixels> pixels = DecodeBmp(*bytes);
  if (!pixels)
    throw TGlyphError(
        Message(QT_TRANSLATE_NOOP("glyphsmith", "Bitmap image is not valid: \"%1\""), {path}));
  return std::move(*pixels);
}

TBitmapFolder::TBitmapFolder(std::string folder) : FFolder(std::move(folder)) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(FFolder.c_str()), ::closedir);
  // A folder that cannot be opened leaves no entries, and Find then returns an empty path for
  // every name.
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // First the key for lookups, in lower case and Windows-1251 where the name converts, then the
    // name as the disk holds it, needed to open the file.
    FEntries.emplace_back(AsciiLower(FileNameToAnsi(name)), std::string(name));
  }
  // Find's binary search needs this order; ties fall to the disk name, so its choice does not
  // depend on the order of readdir.
  std::sort(FEntries.begin(), FEntries.end());
}

std::string TBitmapFolder::Find(std::string_view ansiFileName) const {
  const std::string key = AsciiLower(ansiFileName);
  auto range =
      std::equal_range(FEntries.begin(), FEntries.end(), std::make_pair(key, std::string()),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string found;
  for (auto it = range.first; it != range.second; ++it) {
    const std::string path = FFolder + it->second;
    if (!IsBitmapCandidate(path)) continue;
    if (FileNameToAnsi(it->second) == ansiFileName) return path;  // the exact name wins
    // With "A.bmp" and "a.bmp" on disk, a search for "a.bmp" notes the first here and goes on to
    // return the second.
    if (found.empty()) found = path;
  }
  return found;
}

std::string MakePointEntry(const TPixels& pixels, std::string_view baseName,
                           std::string_view typeValue, bool usePalette, TColorList& colorList) {
  if (pixels.rgb.empty())
    throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "Empty bitmap for %1"), {baseName}));
  const std::uint32_t transparent = pixels.rgb.front();
  FillColorList(pixels, usePalette, colorList);
  // Exactly 256 entries still pass. usePalette is a copy, so the change holds for this icon and
  // the next one starts with the caller's choice.
  if (colorList.Count() > 256 && !usePalette) {
    usePalette = true;  // no codes for more than 256 entries: reduce this icon
    FillColorList(pixels, usePalette, colorList);
  }
  const int charsPerPixel = colorList.Count() <= 16 ? 1 : 2;

  std::vector<std::string> codes;
  codes.reserve(static_cast<size_t>(colorList.Count()));
  for (int i = 0; i < colorList.Count(); ++i) codes.push_back(PixelCodeOfIndex(i, charsPerPixel));
  const std::string blank(BlankCodes(charsPerPixel));

  // Pixel rows, noting whether an opaque pixel uses the transparent entry.
  bool opaqueUsesTransparentEntry = false;
  std::string rows;
  // The 4 extra bytes are two quotes, CR and LF: 32 pixels at 2 characters make 68 bytes a row.
  rows.reserve(static_cast<size_t>(pixels.height) *
               (static_cast<size_t>(pixels.width) * static_cast<size_t>(charsPerPixel) + 4));
  const std::uint32_t* pixel = pixels.rgb.data();
  for (int y = 0; y < pixels.height; ++y) {
    rows += '"';
    for (int x = 0; x < pixels.width; ++x, ++pixel) {
      // Compared before reduction: a pixel that merely reduces to the transparent colour stays
      // opaque.
      if (*pixel == transparent) {
        rows += blank;
        continue;
      }
      const std::uint32_t reduced = ReduceColor(static_cast<std::uint8_t>(*pixel >> 16),
                                                static_cast<std::uint8_t>(*pixel >> 8),
                                                static_cast<std::uint8_t>(*pixel), usePalette);
      if (reduced == transparent) opaqueUsesTransparentEntry = true;
      rows += codes[static_cast<size_t>(colorList.IndexOf(reduced))];
    }
    rows += "\"\r\n";
  }

  std::string colorLines;
  int colorCount = 1;  // the transparent line
  for (int i = 0; i < colorList.Count(); ++i) {
    const std::uint32_t rgb = colorList.Colors()[static_cast<size_t>(i)];
    // The transparent colour needs a line of its own if an opaque pixel reduced to it, since its
    // code then stands in the rows. With three different entries the count is 1 + 2 = 3 without
    // such a pixel and 1 + 3 = 4 with one.
    if (rgb == transparent && !opaqueUsesTransparentEntry) continue;
    colorLines += '"' + codes[static_cast<size_t>(i)] + "\tc #" + ColorText(rgb) + "\"\r\n";
    ++colorCount;
  }
  colorLines += '"' + blank + "\tc none\"\r\n";

  const std::string base(baseName);
  // Put together last, because the Xpm line states the colour count, known once the colour lines
  // are made.
  std::string entry = "[_point]\r\nType=0x" + std::string(typeValue) + "\r\nString1=0x04," + base +
                      "\r\nString2=0x19," + base + "\r\nString2=0x00," + base +
                      "\r\nExtendedLabels=Y\r\nDayXpm=\"" + std::to_string(pixels.width) + ' ' +
                      std::to_string(pixels.height) + ' ' + std::to_string(colorCount) + ' ' +
                      std::to_string(charsPerPixel) + "\"   Colormode=16\r\n";
  entry += colorLines;
  entry += rows;
  entry += "[end]\r\n";
  return entry;
}

std::string MakePointEntry(const TBitmapFolder& sizeFolder, std::string_view sectionName,
                           std::string_view typeValue, bool usePalette, TColorList& colorList) {
  const std::string baseName = BaseName(sectionName);
  const std::string path = sizeFolder.Find(baseName + ".bmp");
  // No bitmap is no error: the empty text goes into the list as an item and becomes an empty line
  // when saved.
  if (path.empty()) return {};
  return MakePointEntry(LoadBitmapPixels(path), baseName, typeValue, usePalette, colorList);
}

std::vector<std::string> BuildTypText(const std::string& exeDir, int sizeIndex, bool usePalette,
                                      TColorList& colorList, std::string& drawOrderText) {
  if (sizeIndex < 0 || sizeIndex >= static_cast<int>(IconSizeDirs.size())) {
    throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "List index out of bounds (%1)"),
                              {std::to_string(sizeIndex)}));
  }
  const TBitmapFolder sizeFolder(exeDir + IconSizeDirs[static_cast<size_t>(sizeIndex)] + "/");
  const TIniFile ini = TIniFile::Load(IconIndexPath(exeDir));

  // A section without a Type value has no code a device could draw, and
  // "Type=0x" would stop a TYP compiler: it is left out of the draw order and
  // gets no point entry.
  std::vector<std::string> typLines;
  // The first pass completes the draw order, as the header must hold it before any entry follows.
  // It does not look at visibility, so hidden sections with a type are listed here too.
  drawOrderText.clear();
  for (const std::string& section : ini.SectionNames()) {
    const std::string type = ini.ReadString(section, "Type");
    if (!type.empty()) drawOrderText += DrawOrderLine(type);
  }
  typLines.push_back(TypHeader(drawOrderText));
  for (const std::string& section : ini.SectionNames()) {
    const std::string type = ini.ReadString(section, "Type");
    if (type.empty() || !ini.SectionVisible(section)) continue;
    typLines.push_back(MakePointEntry(sizeFolder, section, type, usePalette, colorList));
  }
  return typLines;
}

std::string TypTextPath(const std::string& exeDir) { return exeDir + "waybookTYP.TXT"; }

void SaveTypText(const std::string& exeDir, const std::vector<std::string>& typLines) {
  // Pieces that already end in CR LF gain a second one here, so an empty line separates them.
  WriteFileReplacing(TypTextPath(exeDir), JoinItemsCrLf(typLines));
}

}  // namespace glyphsmith
