/*
 * Puts the icons that marks use into a folder as one undoable step: the constructor writes them
 * and corrects the marks, and the destructor deletes the written files unless Keep() emptied their
 * list. The folder is listed once, and place() adds what it writes to that listing, so icons of
 * one import are compared with each other too.
 */
#include "import/icon_files.h"

#include <map>
#include <system_error>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"
#include "database/project/project_icons.h"
#include "database/table/name_collation.h"
#include "import/icon_names.h"

namespace waybook {
namespace {

bool used(const TImportResult& result, const std::string& icon) {
  for (const TImportedMark& mark : result.Marks) {
    if (mark.PicName == icon) return true;
  }
  return false;
}

}  // namespace

IconFilesWrite::IconFilesWrite(const std::filesystem::path& folder,
                               std::vector<TImportResult>& results) {
  bool any = false;
  for (const TImportResult& result : results) any = any || !result.Icons.empty();
  if (!any) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw Error(folder.string() + ": " + error.message());
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error)) existing_.emplace_back(IconNameOf(it->path()), it->path());
  }
  try {
    for (TImportResult& result : results) {
      // Kept for one result at a time: two files may both bring "camp.png" with different
      // pictures, and only the marks of the second change to "camp_2.png".
      std::map<std::string, std::string> renamed;
      for (const TImportIcon& icon : result.Icons) {
        if (!used(result, icon.Name)) continue;  // its marks were all skipped
        if (std::string name = place(folder, icon); name != icon.Name) renamed[icon.Name] = name;
      }
      // Marks are changed only after all icons of the result are placed; otherwise a mark moved to
      // "camp_2.png" could be taken for a user of an original icon of that name.
      for (TImportedMark& mark : result.Marks) {
        if (const auto it = renamed.find(mark.PicName); it != renamed.end()) {
          mark.PicName = it->second;
        }
      }
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor threw.
    for (const std::filesystem::path& file : created_) std::filesystem::remove(file, error);
    throw;
  }
}

IconFilesWrite::~IconFilesWrite() {
  std::error_code error;
  for (const std::filesystem::path& file : created_) std::filesystem::remove(file, error);
}

std::string IconFilesWrite::place(const std::filesystem::path& folder, const TImportIcon& icon) {
  std::string name = icon.Name;
  for (std::size_t n = 2;; name = NumberedIconName(icon.Name, n++)) {
    const std::pair<std::string, std::filesystem::path>* same = nullptr;
    for (const auto& entry : existing_) {
      if (CompareTextIgnoringCase(entry.first, name) == 0) same = &entry;
    }
    if (!same) break;
    if (ReadFileBytes(same->second) == icon.Bytes) return same->first;
  }
  const std::filesystem::path file = folder / Cp1251ToUtf8(name);
  WriteFileAtomically(file, icon.Bytes);
  created_.push_back(file);
  existing_.emplace_back(name, file);
  return name;
}

}  // namespace waybook
