/*
 * Builds the folders and files that the glyphsmith tests work on and checks the text they get
 * back. MakeFixture lays out icon names and draws small pictures in memory, which WriteBmp stores
 * as bitmap bytes made by BmpBytes. After a test has reindexed that folder, EditedIconIndex
 * changes the index text so that hidden and hand-made sections occur too. Generated text can go to
 * ExpectGolden, which compares it with a stored file, or to CheckTypInvariants, which parses it
 * without a stored copy. The root given to MakeFixture must end with "/", as TTempDir's path does,
 * because names are appended directly.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace glyphsmith::test {

TTempDir::TTempDir() {
  // mkdtemp needs the six X at the end and overwrites them in place, so the pattern must be a
  // writable string.
  std::string pattern = (fs::temp_directory_path() / "glyphsmith_test_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern + "/";
}

// The error_code overloads keep a failed clean-up from throwing out of the destructor. The owner's
// rights are added back first, because a top folder that a test had locked could not be emptied.
TTempDir::~TTempDir() {
  std::error_code ignored;
  fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(FPath, ignored);
}

std::string ReadFile(const std::string& path) {
  // Binary, so that CR LF and NUL bytes arrive as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  // For an empty file this inserts nothing and sets the fail bit of bytes, yet str() still returns
  // "", so an empty file is no error.
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed opening, for example when the folder is missing: it is not created here.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Looks at the entry itself and does not follow links, so a dangling symbolic link exists too.
bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

void MakeDirs(const std::string& path) { fs::create_directories(path); }

std::vector<std::string> FolderNames(const std::string& path) {
  std::vector<std::string> names;
  // Direct entries only, files and folders alike; the folder must exist, or the iterator throws.
  for (const auto& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // The iterator's order is unspecified. Sorting is by bytes: "Airport.PNG", "_under.png",
  // "arrow.png".
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Low byte first, as BMP stores its numbers: 0x1234 becomes 34 12.
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// Writes file header, info header and pixels in the order of the BMP format. The pixels in rgb are
// 0xRRGGBB, row by row from the top left. With v5AlphaMask the longer V5 header with colour masks
// is used, which describes 32-bit pixels.
std::string BmpBytes(int width, int height, const std::vector<std::uint32_t>& rgb,
                     const TBmpOptions& options) {
  const int bytesPerPixel = options.bitsPerPixel / 8;
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and are stored
  // as 12. At 32 bits nothing is added.
  const int rowSize = (width * bytesPerPixel + 3) / 4 * 4;
  const std::uint32_t infoSize = options.v5AlphaMask ? 124 : 40;
  // The 14 bytes of the file header come first, so the pixels start at 54, or at 138 with the V5
  // header.
  const std::uint32_t pixelOffset = 14 + infoSize;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(rowSize * height);
  std::string s;
  s += "BM";
  Put32(s, pixelOffset + imageSize);
  Put32(s, 0);
  Put32(s, pixelOffset);
  Put32(s, infoSize);
  Put32(s, static_cast<std::uint32_t>(width));
  Put32(s, static_cast<std::uint32_t>(height));  // positive: bottom-up
  Put16(s, 1);
  Put16(s, static_cast<std::uint16_t>(options.bitsPerPixel));
  Put32(s, options.v5AlphaMask ? 3 : 0);  // BI_BITFIELDS or BI_RGB
  Put32(s, imageSize);
  // Resolution in pixels per metre, across and then down, about 72 per inch.
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  // These 21 numbers add 84 bytes to the 40 already written and must make up the 124 announced as
  // the header size; otherwise the pixel offset would be wrong.
  if (options.v5AlphaMask) {
    // Masks for red, green, blue and alpha, in this order.
    Put32(s, 0x00FF0000);
    Put32(s, 0x0000FF00);
    Put32(s, 0x000000FF);
    Put32(s, 0xFF000000);
    Put32(s, 0x73524742);  // 'sRGB'
    for (int i = 0; i < 12; ++i) Put32(s, 0);
    Put32(s, 4);  // LCS_GM_IMAGES
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
  }
  // The positive height announces a bottom-up image, so the last row goes first.
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      // Counted from the top left, whatever the order of writing, so fourthByte sees the same
      // positions as rgb.
      const size_t index =
          static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      // at() throws when the picture has fewer pixels than width times height.
      const std::uint32_t c = rgb.at(index);
      // Blue comes first: 0x336699 is written as 99 66 33.
      row += static_cast<char>(c & 0xFF);
      row += static_cast<char>((c >> 8) & 0xFF);
      row += static_cast<char>((c >> 16) & 0xFF);
      if (bytesPerPixel == 4) {
        row += static_cast<char>(options.fourthByte ? options.fourthByte(index) : 0);
      }
    }
    row.resize(static_cast<size_t>(rowSize), '\0');
    s += row;
  }
  return s;
}

void WriteBmp(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgb,
              const TBmpOptions& options) {
  WriteFile(path, BmpBytes(width, height, rgb, options));
}

namespace {

using TImage = std::vector<std::uint32_t>;

TImage Filled(int width, int height, std::uint32_t rgb) {
  return TImage(static_cast<size_t>(width * height), rgb);
}

// Does no range check: x must be below the width, or the pixel lands in the next row.
void Set(TImage& image, int width, int x, int y, std::uint32_t rgb) {
  image[static_cast<size_t>(y * width + x)] = rgb;
}

// Sixteen distinct colours, white first.
std::uint32_t Colour16(int i) {
  // The first sixteen serve the pictures that count modulo 16. The last entry, index 16, is the
  // extra colour that modulo 17 reaches.
  static const std::uint32_t colours[17] = {
      0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080,
      0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080, 0xC0C0C0, 0x336699};
  return colours[i];
}

// Gives 00, FF, 80 in turn, so a loader that took the fourth byte for alpha would change the
// picture.
std::uint8_t AlternatingFourthByte(size_t index) {
  return index % 3 == 0 ? 0x00 : (index % 3 == 1 ? 0xFF : 0x80);
}
// Goes by position, not by colour: in a picture 20 wide the even columns get 0.
std::uint8_t AlphaZeroOnBackground(size_t index) { return index % 2 == 0 ? 0x00 : 0xFF; }

}  // namespace

// The icons lie beside the program's folder, not in it, and the bitmaps in one subfolder for each
// size. The cases are chosen to sit on the borders of the rules: letter case, colour count,
// transparency, depth and entries that only look like icons.
std::string MakeFixture(const std::string& root) {
  const std::string app = root + "app/";
  const std::string icons = root + "MarksIcons/";
  MakeDirs(app + "16x16");
  MakeDirs(app + "20x20");
  MakeDirs(icons);

  // Icon entries: files of any case, a folder, names that do not match.
  for (const char* name : {"Airport.PNG", "arrow.png", "hidden.png", "keyclash.png", "magenta.png",
                           "nobitmap.png", "one.png", "seventeen.png", "sixteen.png", "_under.png",
                           "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.png" /* Ёлка.png */, "readme.txt",
                           "notes.png.bak", "pngfile"}) {
    WriteFile(icons + name, "");
  }
  // Has the extension of an icon but is a folder.
  MakeDirs(icons + "folder.png");

  const std::string b20 = app + "20x20/";
  // arrow: the worked example entry (3 × 2).
  WriteBmp(b20 + "arrow.bmp", 3, 2, {0xFFFFFF, 0xFF0000, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFF0000},
           {32, AlternatingFourthByte, false});
  // Airport (a capitalised bitmap name): V5 header with an alpha mask and alpha
  // 0 on half of the pixels; the fourth byte must not make them transparent.
  {
    TImage image = Filled(20, 20, 0xFFFFFF);
    // Draws a cross two pixels thick, rows and columns 9 and 10, leaving a border of two pixels.
    for (int i = 2; i < 18; ++i) {
      Set(image, 20, i, 9, 0x000080);
      Set(image, 20, i, 10, 0x000080);
      Set(image, 20, 9, i, 0x000080);
      Set(image, 20, 10, i, 0x000080);
    }
    Set(image, 20, 4, 4, 0xFFD700);
    Set(image, 20, 15, 15, 0xC80000);
    WriteBmp(b20 + "Airport.BMP", 20, 20, image, {32, AlphaZeroOnBackground, true});
  }
  // hidden: has a bitmap but Visible 0.
  WriteBmp(b20 + "hidden.bmp", 20, 20, Filled(20, 20, 0x123456));
  // keyclash: the transparent colour is the palette colour FF00FF and opaque
  // pixels (250, 0, 250) reduce to it; fifteen grey levels besides.
  {
    TImage image = Filled(20, 20, 0xFF00FF);
    for (int x = 0; x < 20; ++x) Set(image, 20, x, 10, 0xFA00FA);
    const int greys[15] = {0, 16, 32, 49, 65, 82, 98, 115, 131, 148, 164, 180, 197, 213, 230};
    for (int i = 0; i < 15; ++i) {
      const auto g = static_cast<std::uint32_t>(greys[i]);
      // The greys fall in rows 3 to 7, clear of the row at 10. With the two magentas the picture
      // has 17 colours.
      Set(image, 20, 2 + i, 3 + i % 5, (g << 16) | (g << 8) | g);
    }
    WriteBmp(b20 + "keyclash.bmp", 20, 20, image);
  }
  // magenta: top-left (250, 0, 250), a black square and a light grey frame.
  {
    TImage image = Filled(20, 20, 0xFA00FA);
    for (int y = 6; y < 14; ++y) {
      for (int x = 6; x < 14; ++x) Set(image, 20, x, y, 0x000000);
    }
    // Two lines, in rows 4 and 15, clear of the square that covers 6 to 13.
    for (int i = 4; i < 16; ++i) {
      Set(image, 20, i, 4, 0xC8C8C8);
      Set(image, 20, i, 15, 0xC8C8C8);
    }
    WriteBmp(b20 + "magenta.bmp", 20, 20, image);
  }
  // one: 16 × 16 of one colour (in the 20x20 folder: the folder does not limit the size).
  WriteBmp(b20 + "one.bmp", 16, 16, Filled(16, 16, 0x336699));
  // sixteen: 16 colours, the top-left one included.
  {
    TImage image(20 * 20);
    for (int y = 0; y < 20; ++y) {
      // The corner gets index 0, white, and along each row all sixteen colours come round.
      for (int x = 0; x < 20; ++x) Set(image, 20, x, y, Colour16((x + y) % 16));
    }
    WriteBmp(b20 + "sixteen.bmp", 20, 20, image);
  }
  // seventeen: 17 colours.
  {
    TImage image(20 * 20);
    for (int y = 0; y < 20; ++y) {
      // Down a column the index grows by one, so 20 rows are enough to show all 17 colours.
      for (int x = 0; x < 20; ++x) Set(image, 20, x, y, Colour16((x * 3 + y) % 17));
    }
    WriteBmp(b20 + "seventeen.bmp", 20, 20, image);
  }
  // _under: a 24-bit BMP (another depth, converted on loading).
  {
    TImage image(20 * 20);
    for (int y = 0; y < 20; ++y) {
      // Bands four rows high, green first.
      for (int x = 0; x < 20; ++x) Set(image, 20, x, y, (y / 4) % 2 == 0 ? 0x00A000 : 0xE0E0E0);
    }
    WriteBmp(b20 + "_under.bmp", 20, 20, image, {24, nullptr, false});
  }
  // Ёлка: a non-ASCII name.
  {
    TImage image = Filled(4, 4, 0xFFFFFF);
    Set(image, 4, 1, 1, 0x006400);
    Set(image, 4, 2, 1, 0x006400);
    Set(image, 4, 1, 2, 0x8B4513);
    WriteBmp(b20 + "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.bmp", 4, 4, image);
  }
  // polyline: a fixed section drawn from "POLYLINE.bmp", matched without regard to case.
  {
    TImage image = Filled(8, 8, 0xFFFFFF);
    for (int i = 0; i < 8; ++i) Set(image, 8, i, i, 0x000000);
    WriteBmp(b20 + "polyline.bmp", 8, 8, image);
  }
  // A folder named like a bitmap is no bitmap.
  MakeDirs(b20 + "nobitmap.bmp");
  // The bitmap of the hand-made section without a type code.
  WriteBmp(b20 + "notype.bmp", 2, 2, Filled(2, 2, 0x00FF00));

  const std::string b16 = app + "16x16/";
  WriteBmp(b16 + "one.bmp", 16, 16, Filled(16, 16, 0x336699));
  {
    TImage image = Filled(20, 20, 0xFFFFFF);  // a 20 × 20 bitmap in the 16x16 folder
    for (int i = 0; i < 20; ++i) Set(image, 20, i, 19 - i, 0xFF0000);
    WriteBmp(b16 + "ARROW.bmp", 20, 20, image);
  }
  {
    TImage image(16 * 16);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) Set(image, 16, x, y, Colour16((x + 2 * y) % 16));
    }
    WriteBmp(b16 + "sixteen.bmp", 16, 16, image);
  }
  {
    TImage image(16 * 16);
    for (int y = 0; y < 16; ++y) {
      // x + y runs from 0 to 30, so the 17th colour appears even though a row has just 16 pixels.
      for (int x = 0; x < 16; ++x) Set(image, 16, x, y, Colour16((x + y) % 17));
    }
    WriteBmp(b16 + "seventeen.bmp", 16, 16, image);
  }
  // The program's folder, ending in "/", and not the root; callers find the icons from their own
  // root.
  return app;
}

std::string EditedIconIndex(const std::string& reindexed) {
  std::string text = reindexed;
  const auto edit = [&text](const std::string& section, const std::string& value) {
    // The brackets and the line end are part of the search, so "one.png" cannot match inside a
    // longer name.
    const size_t at = text.find("[" + section + "]\r\n");
    if (at == std::string::npos) throw std::runtime_error("no section " + section);
    // The section must still hold its own "visible=true", because the search does not stop at the
    // next header.
    const size_t key = text.find("visible=true", at);
    text.replace(key, std::string("visible=true").size(), value);
  };
  edit("hidden.png", "visible=0");
  // Unlike 0 this does not hide the section: "False" is not an integer, and only the integer zero
  // hides.
  edit("one.png", "visible=False");
  // A hand-made section without a type code: no draw-order line, no point
  // entry, although its bitmap exists.
  text += "[notype.png]\r\ndescription=\r\nvisible=true\r\n\r\n";
  return text;
}

std::string GoldenPath(const std::string& name) {
  return std::string(GLYPHSMITH_GOLDEN_DIR) + "/" + name;
}

// With GLYPHSMITH_UPDATE_GOLDEN set to exactly 1 it stores the text as the new expectation and
// compares nothing, so such a run proves nothing about the output.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = GoldenPath(name);
  const char* update = std::getenv("GLYPHSMITH_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    WriteFile(path, actual);
    return;
  }
  // Leaves this function only; the calling test goes on.
  ASSERT_TRUE(Exists(path)) << "missing golden file " << path;
  const std::string expected = ReadFile(path);
  if (expected == actual) return;
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // at is the first differing byte, or the shorter length when one text is the start of the other.
  // The excerpts begin up to 40 bytes earlier: a difference at 50 shows bytes 10 to 109.
  ADD_FAILURE() << "output differs from " << path << " at byte " << at << " (sizes "
                << expected.size() << " and " << actual.size() << ")\nexpected: "
                << ::testing::PrintToString(expected.substr(at > 40 ? at - 40 : 0, 100))
                << "\nactual:   "
                << ::testing::PrintToString(actual.substr(at > 40 ? at - 40 : 0, 100));
}

// Reads the text as a sequence of pictures and gathers the problems instead of stopping at the
// first; an empty result means that no rule was broken. Each picture goes through the same steps:
// header, colour lines, pixel rows, "[end]".
std::vector<std::string> CheckTypInvariants(std::string_view text, int* pointEntries) {
  std::vector<std::string> problems;
  // Split into lines; every line must end with CR LF.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    // The unfinished last line is reported but not added to lines, so the checks below do not see
    // it.
    if (end == std::string_view::npos) {
      problems.push_back("text does not end with CR LF");
      break;
    }
    const std::string line(text.substr(start, end - start));
    if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos) {
      problems.push_back("bare CR or LF in line: " + line);
    }
    lines.push_back(line);
    start = end + 2;
  }
  int entries = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("DayXpm=\"", 0) != 0) continue;
    // Counted before the header is checked, so a picture with a bad header is an entry too.
    ++entries;
    int width = 0, height = 0, colours = 0, cpp = 0;
    // Width, height, number of colours and characters per pixel: "3 2 4 1" announces four colour
    // lines and then two rows of three characters.
    if (std::sscanf(lines[i].c_str(), "DayXpm=\"%d %d %d %d\"", &width, &height, &colours, &cpp) !=
            4 ||
        (cpp != 1 && cpp != 2)) {
      problems.push_back("bad picture header: " + lines[i]);
      continue;
    }
    const std::string where = " (entry at line " + std::to_string(i + 1) + ")";
    std::set<std::string> codes;
    bool transparentLine = false;
    // Moves on through the colour lines and the rows and is not reset between them, so a wrong
    // colour count shows up in the rows as well.
    size_t at = i + 1;
    for (int c = 0; c < colours; ++c, ++at) {
      if (at >= lines.size()) {
        problems.push_back("missing colour lines" + where);
        break;
      }
      const std::string& line = lines[at];
      const size_t tab = line.find('\t');
      // With one character per pixel the tab must be at index 2: quote, code, tab. Together with
      // the closing quote this keeps the lengths cut out below from going negative.
      if (line.size() < 4 || line.front() != '"' || line.back() != '"' ||
          tab != 1 + static_cast<size_t>(cpp)) {
        problems.push_back("bad colour line: " + line + where);
        continue;
      }
      const std::string code = line.substr(1, static_cast<size_t>(cpp));
      // What lies between the tab and the closing quote, such as "c #FF0000", nine characters
      // long.
      const std::string colour = line.substr(tab + 1, line.size() - tab - 2);
      if (colour == "c none") {
        // The transparent colour must have a code of blanks, one or two according to the header.
        if (code != std::string(static_cast<size_t>(cpp), ' '))
          problems.push_back("transparent line with code" + where);
        transparentLine = true;
      } else if (colour.size() != 9 || colour.rfind("c #", 0) != 0 ||
                 colour.find_first_not_of("0123456789ABCDEF", 3) != std::string::npos) {
        problems.push_back("bad colour: " + line + where);
      }
      // The code is recorded even if its colour was bad, so the pixels using it do not add further
      // problems.
      if (!codes.insert(code).second) problems.push_back("code defined twice: " + line + where);
    }
    if (!transparentLine) problems.push_back("no transparent line" + where);
    // Another colour line where the first row should be means that the header counts too few.
    if (at < lines.size() && lines[at].find("\tc ") != std::string::npos) {
      problems.push_back("more colour lines than the colour count" + where);
    }
    for (int row = 0; row < height; ++row, ++at) {
      if (at >= lines.size()) {
        problems.push_back("missing pixel rows" + where);
        break;
      }
      const std::string& line = lines[at];
      // The two quotes are added to the pixels: 20 pixels of two characters make a row of 42.
      if (line.size() != static_cast<size_t>(width * cpp) + 2 || line.front() != '"' ||
          line.back() != '"') {
        problems.push_back("bad pixel row: " + line + where);
        continue;
      }
      for (int x = 0; x < width; ++x) {
        const std::string code =
            line.substr(1 + static_cast<size_t>(x * cpp), static_cast<size_t>(cpp));
        // Reported for each pixel concerned, so one missing colour line can give many problems.
        if (codes.count(code) == 0)
          problems.push_back("code '" + code + "' has no colour line" + where);
      }
    }
    if (at >= lines.size() || lines[at] != "[end]")
      problems.push_back("entry not closed by [end]" + where);
  }
  // The count is optional: callers that do not need it pass null.
  if (pointEntries != nullptr) *pointEntries = entries;
  return problems;
}

}  // namespace glyphsmith::test
