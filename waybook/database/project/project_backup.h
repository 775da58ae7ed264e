#pragma once
// Backup copies of a project's table files.

#include <filesystem>

namespace waybook {

// Copies `from` byte for byte to `to`: into a temporary file in the folder of
// `to`, flushed to disk and renamed over `to` when complete, so that an
// earlier backup stays whole until the new one is. A target whose write
// permissions are all cleared is not replaced. The copy has the target's
// mode, but never more open than the source's. Throws Error naming the file
// and the reason; the temporary file is removed on every failure.
void CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace waybook
