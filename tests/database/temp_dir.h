#pragma once
// A scratch folder for one test.

#include <filesystem>

namespace waybook::test {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes (folders a test made read-only too).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace waybook::test
