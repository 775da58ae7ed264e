#pragma once
// Helpers of the glyphsmith tests: temporary folders, hand-written BMP files,
// the fixture folder of the golden files and a checker of the TYP invariants.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  // The path, ending with "/".
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);
void MakeDirs(const std::string& path);
// The names in a folder, sorted (to see that no temporary file was left).
std::vector<std::string> FolderNames(const std::string& path);

// A BMP file written byte by byte. Pixels are 0xRRGGBB, rows from the top; the
// file stores them bottom-up as Windows does. bitsPerPixel 32 or 24. For 32
// bits, fourthByte(i) gives the unused byte of pixel i (rows from the top);
// v5AlphaMask writes a BITMAPV5HEADER that declares that byte an alpha channel.
struct TBmpOptions {
  int bitsPerPixel = 32;
  std::uint8_t (*fourthByte)(size_t index) = nullptr;
  bool v5AlphaMask = false;
};
std::string BmpBytes(int width, int height, const std::vector<std::uint32_t>& rgb,
                     const TBmpOptions& options = {});
void WriteBmp(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgb,
              const TBmpOptions& options = {});

// The fixture of the golden files, made below root:
//   root/app/            the executable's folder (FExeDir), with 16x16/ and 20x20/
//   root/MarksIcons/     icon entries (empty *.png files, one folder) and others
// Returns FExeDir ("root/app/").
std::string MakeFixture(const std::string& root);
// Icons.ini of the fixture after reindexing, with two values edited by hand:
// hidden.png gets "visible=0", one.png "visible=False"; and a section
// notype.png without a "Type" key added at the end.
std::string EditedIconIndex(const std::string& reindexed);

// Compares bytes with tests/glyphsmith/golden/<name>; with GLYPHSMITH_UPDATE_GOLDEN=1
// in the environment it rewrites the golden file instead.
void ExpectGolden(const std::string& name, const std::string& actual);
std::string GoldenPath(const std::string& name);

// Checks a whole TYP text: every point entry's colour count equals its colour
// lines with the transparent line, every code used in a row has a colour line
// or is the blank code, rows have width × characters per pixel codes, and the
// file ends every line with CR LF. Returns the problems found (empty: valid),
// and counts the point entries.
std::vector<std::string> CheckTypInvariants(std::string_view text, int* pointEntries = nullptr);

}  // namespace glyphsmith::test
