#pragma once
// KMZ archives: the icons of an export and the KML document in one ZIP file.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/deflate_stream.h"

namespace waybook {

// The document's entry name: the target's file name with its extension
// replaced by ".kml" ("trip.kmz" gives "trip.kml", "trip" gives "trip.kml").
std::string KmzDocumentEntryName(const std::filesystem::path& target);

// True for a plain file name: not empty, not "." or "..", without "/" or
// "\". Only such icon names are looked up in the icon folder, so that a name
// in a table cannot pull another file into an archive.
bool IsPlainIconName(std::string_view name);

// The file of an icon name (Windows-1251) in the icon folder: the name in
// UTF-8 if such a regular file exists, else a regular file whose name equals
// it without regard to letter case. Empty when there is none, when the name
// is not a plain file name, or when the file, its links resolved, lies
// outside the icon folder (a link to a file elsewhere is not archived; the
// icon folder itself may be a link).
std::filesystem::path FindIconFile(const std::filesystem::path& iconFolder, std::string_view name);

// True for an icon name that ends with ".png" in any letter case: only such
// names are packed, so that a name in a table cannot carry any other file of
// the icon folder (or of the folder it links to) into an archive.
bool HasPngIconName(std::string_view name);

// Writes the archive to a temporary file beside the target and renames it
// over the target. Entries, in order: every icon name whose file FindIconFile
// finds, under the name in UTF-8; then the document, already deflated, under
// `documentEntry`, its bytes as they are. An icon is packed only when its
// name ends with ".png" (HasPngIconName) and its file begins with the PNG
// signature; one that is left out for that gets a message in `warnings`
// (UTF-8, naming the icon and the reason) when given. Icons are deflated at
// level 9; an empty document is stored. Icons carry
// their file's modification time; the document, which comes from memory,
// the current time. Throws Error naming the target and the reason.
void WriteKmzArchive(const std::filesystem::path& target, const std::filesystem::path& iconFolder,
                     const std::vector<std::string>& iconNames, const std::string& documentEntry,
                     const DeflatedData& document, std::vector<std::string>* warnings = nullptr);
// The same for a document given as the concatenation of `documentPieces`,
// deflated here on all cores.
void WriteKmzArchive(const std::filesystem::path& target, const std::filesystem::path& iconFolder,
                     const std::vector<std::string>& iconNames, const std::string& documentEntry,
                     std::span<const std::string_view> documentPieces);
// The same for a document in one piece.
void WriteKmzArchive(const std::filesystem::path& target, const std::filesystem::path& iconFolder,
                     const std::vector<std::string>& iconNames, const std::string& documentEntry,
                     std::string_view document);

}  // namespace waybook
