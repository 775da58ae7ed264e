#pragma once
// Reading whole files and replacing files safely.

#include <filesystem>
#include <string>
#include <string_view>

namespace waybook {

// The whole file. Throws Error naming the file and the system's reason.
std::string ReadFileBytes(const std::filesystem::path& path);

// Writes `data` to a temporary file in the target's folder, flushes it to
// disk and renames it over the target, so that the target is either the old
// file or the complete new one. A target whose write permissions are all
// cleared is not replaced. Throws Error naming the file and the reason; the
// temporary file is removed on every failure.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view data);

// The same in two steps, for replacing several files together: Prepare
// writes the temporary file, Commit renames it. Destroying a prepared but
// uncommitted write removes its temporary file.
class AtomicFileWrite {
 public:
  AtomicFileWrite(const std::filesystem::path& target, std::string_view data);
  ~AtomicFileWrite();
  AtomicFileWrite(const AtomicFileWrite&) = delete;
  AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;

  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool committed_ = false;
};

// "<path>: <reason>" for the current errno.
std::string SystemErrorText(const std::filesystem::path& path, int error);

}  // namespace waybook
