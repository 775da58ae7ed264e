#pragma once
// The icon index file Icons.ini as written: the three fixed
// sections, then one section per "*.png" entry of the icon folder with the
// codes 277 + n div 32 / n mod 32, every line ending with CR LF and an empty
// line after each section.
//
// Search order: Windows lists the entries of an NTFS folder sorted by name
// without regard to case; Linux lists them in no fixed order. So that the codes
// are stable from run to run and match an index made on Windows, the entries
// are sorted by their names with ASCII letters folded to upper case (as NTFS
// compares names), and by their bytes where that leaves a tie.

#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith {

// "Icons.ini" relative to the executable's directory (which ends with "/").
std::string IconIndexPath(const std::string& exeDir);
// The icon folder "../MarksIcons/" relative to the executable's directory.
std::string IconFolderPath(const std::string& exeDir);

// True when a folder entry's name matches "*.png" without regard to case.
bool MatchesPngPattern(std::string_view name);
// The order of the search: names compared with ASCII letters in upper case.
bool IconNameLess(std::string_view a, std::string_view b);
// The names of every entry of `folder` (files, folders, links, hidden ones)
// that matches "*.png", in search order; empty when the folder is missing.
std::vector<std::string> ListIconEntries(const std::string& folder);

// The code text of the n-th icon (n from 0): "%.3x%.2x" of 277 + n div 32 and
// n mod 32, lower case ("11500", "1151f", "11600", ...).
std::string IconTypeCode(long long n);
// The whole file for these entry names (already in their ANSI form), in order.
std::string BuildIconIndexText(const std::vector<std::string>& entryNames);

// btnCreateIndexClick: rewrites FExeDir + "../MarksIcons/Icons.ini" from the
// entries of the icon folder. Throws TGlyphError when it cannot be written.
void ReindexIcons(const std::string& exeDir);

}  // namespace glyphsmith
