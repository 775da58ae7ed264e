#pragma once
// Names of icon files as marks refer to them ("picname").

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "import/imported_mark.h"

namespace waybook {

// The width of the "picname" field: the longest icon name a mark can hold.
inline constexpr std::size_t kIconNameWidth = 20;

// A plain file name: not empty, not "." or "..", without "/", "\" or NUL.
bool IsPlainIconFileName(std::string_view name);

// The name with "_<n>" before its extension ("camp.png", 2 gives
// "camp_2.png"), the stem shortened so that the whole fits kIconNameWidth.
std::string NumberedIconName(std::string_view name, std::size_t n);

// The names of the PNG icons in an icon folder, looked up without regard to
// letter case (Latin and Cyrillic). A folder that is missing has none.
class IconFolderNames {
 public:
  IconFolderNames() = default;
  explicit IconFolderNames(const std::filesystem::path& folder);
  // `name` is Windows-1251.
  bool Contains(std::string_view name) const;
  bool Empty() const { return names_.empty(); }

 private:
  std::vector<std::string> names_;  // sorted without regard to case
};

// Keeps the icon of a mark of one file read when the icon came with the file
// (an icon of a KMZ archive) or the icon folder holds it, in any letter case,
// and "picname" can hold its name. Any other icon name is dropped from its
// marks, which get no icon, with one warning a name (naming `source`).
void KeepKnownIcons(TImportResult& result, const IconFolderNames& folder,
                    const std::string& source);

}  // namespace waybook
