#pragma once
// KMZ archives: a KML document in a ZIP archive with the files it refers to.
// The document is the first ".kml" entry at the root of the archive, else the
// first one anywhere. PNG icons whose href is a relative path to an entry of
// the archive come along as icon files under their plain file name; no entry
// is ever written anywhere by the name it has in the archive.
//
// Unsafe input: an entry whose name is absolute or climbs out with ".." is
// not read (a warning names it); reading stops with an error once the
// entries read would exceed kMaxKmzUncompressed bytes, whatever sizes the
// archive declares.

#include <cstdint>
#include <string>
#include <string_view>

#include "import/imported_mark.h"

namespace waybook {

inline constexpr std::uint64_t kMaxKmzUncompressed = std::uint64_t(1) << 30;  // 1 GB

// Throws Error naming the file when it is no ZIP archive, holds no KML
// document, exceeds the limit or its document is not KML.
TImportResult ReadKmz(std::string_view bytes, const std::string& source,
                      std::uint64_t maxUncompressed = kMaxKmzUncompressed);

// True for an entry name that stays inside the archive's root: not empty,
// not absolute (no leading "/" or "\", no drive letter) and without a ".."
// component.
bool IsSafeEntryName(std::string_view name);

}  // namespace waybook
