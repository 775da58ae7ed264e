/*
 * Checks, numbers and looks up icon file names, and clears from marks the names that lead to no
 * icon. Lookups go by binary search over a list sorted once, without regard to case, when the
 * folder is read.
 */
#include "import/icon_names.h"

#include <algorithm>
#include <unordered_map>

#include "database/datapacket/cp1251.h"
#include "database/project/project_icons.h"
#include "database/table/name_collation.h"

namespace waybook {

bool IsPlainIconFileName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the searched set, which a plain C string would end
  // before.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string NumberedIconName(std::string_view name, std::size_t n) {
  const std::size_t dot = name.rfind('.');
  // A dot in first place starts no extension, so ".png" is all stem and becomes ".png_2".
  std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string_view extension = name.substr(stem.size());
  const std::string tail = "_" + std::to_string(n) + std::string(extension);
  if (stem.size() + tail.size() > kIconNameWidth) {
    // With n = 2, a 16-letter stem and ".png" have the tail "_2.png" of 6 characters, so the stem
    // is cut to 14.
    stem = stem.substr(0, kIconNameWidth > tail.size() ? kIconNameWidth - tail.size() : 1);
  }
  return std::string(stem) + tail;
}

namespace {

bool lessIgnoringCase(const std::string& a, std::string_view b) {
  return CompareTextIgnoringCase(a, b) < 0;
}

}  // namespace

IconFolderNames::IconFolderNames(const std::filesystem::path& folder) {
  for (const std::filesystem::path& file : ListIconFiles(folder)) {
    names_.push_back(IconNameOf(file));
  }
  std::sort(names_.begin(), names_.end(),
            [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
}

bool IconFolderNames::Contains(std::string_view name) const {
  // The search must use the same comparison as the sort in the constructor.
  const auto it = std::lower_bound(names_.begin(), names_.end(), name, lessIgnoringCase);
  return it != names_.end() && CompareTextIgnoringCase(*it, name) == 0;
}

void KeepKnownIcons(TImportResult& result, const IconFolderNames& folder,
                    const std::string& source) {
  // Many marks share an icon: each name is looked at, and warned about, once.
  std::unordered_map<std::string, bool> known;
  // Icons that came with the file count as known from the start, so the folder is not asked about
  // them.
  for (const TImportIcon& icon : result.Icons) known.emplace(icon.Name, true);
  for (TImportedMark& mark : result.Marks) {
    if (mark.PicName.empty()) continue;
    // A new name starts as unknown and turns true only if it passes both checks below.
    auto [it, added] = known.try_emplace(mark.PicName, false);
    if (added) {
      const std::string name = Cp1251ToUtf8(mark.PicName);
      if (mark.PicName.size() > kIconNameWidth) {
        result.Warnings.push_back(source + ": the icon name \"" + name + "\" is longer than " +
                                  std::to_string(kIconNameWidth) +
                                  " characters; marks get no icon for it");
      } else if (!folder.Contains(mark.PicName)) {
        result.Warnings.push_back(source + ": the icon \"" + name +
                                  "\" is not in the icon folder; marks get no icon for it");
      } else {
        it->second = true;
      }
    }
    if (!it->second) mark.PicName.clear();
  }
}

}  // namespace waybook
