#pragma once
// Reading one outside file of any of the four kinds, chosen by its extension
// without regard to letter case: .kml, .kmz, .gpx, .wpt.

#include <filesystem>

#include "import/icon_names.h"
#include "import/imported_mark.h"

namespace waybook {

// Warnings name the file by its file name. `icons` are the icons of the
// folder the marks will use: an icon that neither came with the file nor is
// one of them is dropped (see KeepKnownIcons). Throws Error naming the file
// when it cannot be read, has another extension or is not of its kind.
TImportResult ReadImportFile(const std::filesystem::path& file, const IconFolderNames& icons);

}  // namespace waybook
