#pragma once
// Reader of the icon index file Icons.ini by its reading rules,
// shared by both readers of this program (the TYP builder and the tests):
// - section names in file order, a section without keys included; a name that
//   repeats (without regard to ASCII case) is listed once and its keys join the
//   first section of that name;
// - section names and keys compared without regard to ASCII case;
// - a value is the text after the first "=", without surrounding blanks and
//   tabs; a missing key reads as empty text; the first of repeated keys counts;
// - NUL bytes are dropped wherever they stand;
// - lines end with CR LF, LF or a lone CR; lines starting with ";" and lines
//   without "=" are passed over, and so is everything before the first
//   section header.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace glyphsmith {

class TIniFile {
 public:
  static TIniFile Parse(std::string_view text);
  // A missing file reads as a file without sections; an existing file that
  // cannot be read throws TGlyphError.
  static TIniFile Load(const std::string& path);

  const std::vector<std::string>& SectionNames() const { return FNames; }
  // The value of a key, or empty text when the section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key) const;
  // The "Visible" flag by the integer rule (see IsVisibleValue).
  bool SectionVisible(std::string_view section) const;

 private:
  struct TSection {
    std::vector<std::pair<std::string, std::string>> keys;
  };
  std::vector<std::string> FNames;
  std::vector<TSection> FSections;                            // parallel to FNames
  std::unordered_map<std::string, size_t> FIndexByLowerName;  // ASCII lower case
};

// An INI integer: optional sign, then decimal digits, or "0x"/"0X" and
// hexadecimal digits; blanks around it are allowed. nullopt for anything else
// and for values outside 32 bits (decimal -2147483648..2147483647, hexadecimal
// up to 0xFFFFFFFF).
std::optional<std::int64_t> ParseIniInteger(std::string_view text);

// Visible unless the value reads as the integer 0: a missing key, "True",
// "False" and any other non-integer are visible.
bool IsVisibleValue(std::string_view value);

}  // namespace glyphsmith
