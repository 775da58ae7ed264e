#pragma once
// Files and names: whole-file reads, replacing writes (temporary file in the
// same folder, renamed over the target when complete), ASCII case rules and the
// ANSI (Windows-1251) form of file names that the tool's text files carry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith {

// "A" to "Z" become "a" to "z"; every other byte stays as it is.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool AsciiEqualNoCase(std::string_view a, std::string_view b);

// The bytes of a file, or nullopt when no file (or folder entry) has that name.
// Throws TGlyphError when the entry exists but cannot be read, and when it is
// not a regular file after following links (a FIFO, a device: never waited on).
std::optional<std::string> ReadFileIfExists(const std::string& path);

// Replaces the file `path` with `bytes`: writes a temporary file in the same
// folder and renames it over the target, so a failure leaves the old file (or
// no file) behind. A target without any write permission bit counts as
// write-protected and is not replaced. Throws TGlyphError on failure.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

// Every item followed by CR LF, as a string list saves itself.
std::string JoinItemsCrLf(const std::vector<std::string>& items);

// The bytes that stand for a file name in Icons.ini and the TYP text: file
// names on Linux are UTF-8, the tool's text files are Windows-1251. A name that
// is not valid UTF-8 or has a character outside Windows-1251 keeps its bytes.
std::string FileNameToAnsi(std::string_view fileName);

}  // namespace glyphsmith
