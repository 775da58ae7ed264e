#pragma once
// Garmin type codes from the icon index file Icons.ini, for the
// Polish-format export: one entry "<section>=0x<Type value>" per section.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace waybook {

// One section of an INI text and the value of its "Type" key.
struct IniSectionType {
  std::string section;
  std::string type;  // empty when the section has no "Type" key
};

// The sections of an INI text in file order, with the "Type" value of each.
// Section names and keys are matched without regard to case; a value is the
// text after the first "=", without surrounding blanks; a section name that
// occurs twice takes its values from its first occurrence. Lines that are
// neither a section header nor hold a "=" are ignored, as are ";" comments.
// NUL bytes are dropped wherever they stand.
std::vector<IniSectionType> ReadIniSectionTypes(std::string_view text);

// The entries "name=value", in order, and their lookup by name.
class TTypeCodes {
 public:
  void Clear();
  void Add(std::string entry);
  const std::vector<std::string>& Entries() const { return entries_; }
  // The value of the first entry whose name (the text before its first "=")
  // equals `name` without regard to case.
  std::optional<std::string_view> Find(std::string_view name) const;

 private:
  std::vector<std::string> entries_;
  std::unordered_map<std::string, std::size_t> firstByName_;  // lower-cased name -> entry
};

// Rebuilds the codes from the icon index file. A missing or unreadable file
// counts as a file without sections; a FIFO or a device in its place throws
// NotRegularFileError (it is never read, nor waited on).
void LoadTypeCodesFromFile(TTypeCodes& codes, const std::filesystem::path& iconIndexFile);

// "Type=" and the value found for the name, or "Type=0x0b00" when there is
// no entry, its value is empty or it is "0x" without a code (a section
// without a "Type" key).
std::string MpTypeLine(const TTypeCodes& codes, std::string_view name);

// Windows-1251 text with every Latin and Cyrillic capital in lower case.
std::string LowerCaseCp1251(std::string_view text);

}  // namespace waybook
