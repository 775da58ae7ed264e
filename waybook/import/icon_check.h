#pragma once
// The icon files that come with imported marks are checked before they are
// written into the icon folder, so that no file there keeps a project from
// opening or costs more memory than an icon should.

#include <optional>
#include <string>

namespace waybook {

// The bytes to write for an icon: the file as it came when it decodes as a
// PNG picture of at most kMaxIconSide pixels either way; a PNG of the
// picture scaled down to fit (keeping its aspect) when it is larger; nothing,
// with the reason in `problem`, when it does not decode (no PNG signature,
// no picture Qt can read, more pixels than an icon may have).
std::optional<std::string> CheckedIconBytes(std::string bytes, std::string& problem);

}  // namespace waybook
