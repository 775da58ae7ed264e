#pragma once
// Icon files that came with imported marks, written into the icon folder.

#include <filesystem>
#include <vector>

#include "import/imported_mark.h"

namespace waybook {

// Writes the icons of the results that marks refer to into the folder
// (created when missing) and points the marks of each result at the names
// used: an icon whose name the folder holds already, in any letter case, with the same bytes is not
// written again and the marks take the existing file's name; one whose name
// is held by other bytes is written under the first free numbered name
// ("camp_2.png"). Files written are removed again when the object goes,
// unless Keep() was called. Throws Error naming a file that cannot be read
// or written; the files written before are removed.
class IconFilesWrite {
 public:
  IconFilesWrite(const std::filesystem::path& folder, std::vector<TImportResult>& results);
  ~IconFilesWrite();
  IconFilesWrite(const IconFilesWrite&) = delete;
  IconFilesWrite& operator=(const IconFilesWrite&) = delete;

  void Keep() { created_.clear(); }

 private:
  std::string place(const std::filesystem::path& folder, const TImportIcon& icon);

  // Regular files of the folder: name (Windows-1251) and path.
  std::vector<std::pair<std::string, std::filesystem::path>> existing_;
  std::vector<std::filesystem::path> created_;
};

}  // namespace waybook
