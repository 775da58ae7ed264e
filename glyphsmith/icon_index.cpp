/*
 * Numbers the "*.png" entries of the icon folder and writes the index that gives each a type code.
 * ReindexIcons drives the rest: it lists and sorts the names, converts them to Windows-1251,
 * builds the sections and replaces the index file. A name's place in the sorted list is its
 * number, so adding or removing one icon shifts the codes of those after it.
 */
#include "icon_index.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "file_io.h"

namespace glyphsmith {
namespace {

constexpr const char* kFixedSections[] = {
    "[POLYGON]\r\nVisible=True\r\nType=1101b\r\n",
    "[POLYLINE]\r\nVisible=True\r\nType=10f16\r\n",
    "[POLYLINE1]\r\nVisible=True\r\nType=10f17\r\n",
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string IconFolderPath(const std::string& exeDir) { return exeDir + "../MarksIcons/"; }

std::string IconIndexPath(const std::string& exeDir) {
  return IconFolderPath(exeDir) + "Icons.ini";
}

bool MatchesPngPattern(std::string_view name) {
  return name.size() >= 4 && AsciiEqualNoCase(name.substr(name.size() - 4), ".png");
}

bool IconNameLess(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Compared as unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // names that differ only in case: by their bytes
}

std::vector<std::string> ListIconEntries(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (MatchesPngPattern(name)) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end(), IconNameLess);
  return names;
}

std::string IconTypeCode(long long n) {
  char buffer[32];
  // For n = 40: 277 + 1 = 278 is 116 in hexadecimal and 40 % 32 = 8 gives 08, so the code is
  // "11608".
  std::snprintf(buffer, sizeof buffer, "%.3llx%.2llx", 277 + n / 32, n % 32);
  return buffer;
}

std::string BuildIconIndexText(const std::vector<std::string>& entryNames) {
  std::vector<std::string> sections(std::begin(kFixedSections), std::end(kFixedSections));
  sections.reserve(sections.size() + entryNames.size());
  long long n = 0;
  for (const std::string& name : entryNames) {
    // The template "[%s]\r\nDescription=\r\nVisible=True\r\nType=%.3x%.2x\r\n",
    // then the whole text in ASCII lower case.
    sections.push_back(AsciiLower(
        "[" + name + "]\r\nDescription=\r\nVisible=True\r\nType=" + IconTypeCode(n) + "\r\n"));
    ++n;
  }
  // Each section already ends with CR LF; the one added here makes the empty line after it.
  return JoinItemsCrLf(sections);
}

void ReindexIcons(const std::string& exeDir) {
  std::vector<std::string> names = ListIconEntries(IconFolderPath(exeDir));
  // Converted after sorting, so the order, and with it the codes, follows the names as the folder
  // holds them.
  for (std::string& name : names) name = FileNameToAnsi(name);
  WriteFileReplacing(IconIndexPath(exeDir), BuildIconIndexText(names));
}

}  // namespace glyphsmith
