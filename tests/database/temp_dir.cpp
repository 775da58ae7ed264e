#include "temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace waybook::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "waybook-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // Folders made read-only by a test must be opened up again to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  }
  std::filesystem::remove_all(path_, error);
}

}  // namespace waybook::test
