/*
 * Parses section-and-key text into memory and answers lookups without regard to ASCII case. Load
 * passes a file's bytes to Parse, which fills three members together: the names in file order, the
 * sections parallel to them, and a map from lower-case name to their common index. ReadString goes
 * through that map and then scans the section's keys in order. The integer rules stand apart as
 * free functions, and SectionVisible joins them to a lookup.
 */
#include "ini_file.h"

#include "file_io.h"

namespace glyphsmith {
namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TIniFile TIniFile::Parse(std::string_view text) {
  // NUL bytes are dropped: they would end a value early in every text made
  // from it.
  std::string withoutNul;
  if (text.find('\0') != std::string_view::npos) {
    withoutNul.reserve(text.size());
    for (const char c : text) {
      if (c != '\0') withoutNul.push_back(c);
    }
    // The view now points into withoutNul, which therefore has to live until the parsing loop
    // ends.
    text = withoutNul;
  }
  TIniFile ini;
  TSection* current = nullptr;
  while (!text.empty()) {
    // A line ends at CR LF, LF or a lone CR (which never reaches a value).
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    // CR LF is cut at the CR; the LF then ends an empty line, which is skipped.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      const std::string name(Trim(
          line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      // For a repeated name emplace leaves the map unchanged and returns the first section's
      // index.
      const auto [it, added] = ini.FIndexByLowerName.emplace(AsciiLower(name), ini.FNames.size());
      if (added) {
        ini.FNames.push_back(name);
        ini.FSections.emplace_back();
      }
      // Set anew after each emplace_back, which may move the sections and leave an older pointer
      // dangling.
      current = &ini.FSections[it->second];
      continue;
    }
    const size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    current->keys.emplace_back(std::string(Trim(line.substr(0, equals))),
                               std::string(Trim(line.substr(equals + 1))));
  }
  return ini;
}

TIniFile TIniFile::Load(const std::string& path) {
  const std::optional<std::string> bytes = ReadFileIfExists(path);
  return bytes ? Parse(*bytes) : TIniFile();
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key) const {
  const auto it = FIndexByLowerName.find(AsciiLower(section));
  if (it == FIndexByLowerName.end()) return {};
  for (const auto& [name, value] : FSections[it->second].keys) {
    if (AsciiEqualNoCase(name, key)) return value;
  }
  return {};
}

bool TIniFile::SectionVisible(std::string_view section) const {
  return IsVisibleValue(ReadString(section, "Visible"));
}

std::optional<std::int64_t> ParseIniInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  const std::int64_t base = hex ? 16 : 10;
  const std::int64_t limit = hex ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
  std::int64_t value = 0;
  for (const char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    // Checked at each digit, so value stays small enough for the next step: 0xFFFFFFFF * 16 + 15
    // fits easily in 64 bits.
    if (value > limit) return std::nullopt;
  }
  return negative ? -value : value;
}

bool IsVisibleValue(std::string_view value) {
  const std::optional<std::int64_t> number = ParseIniInteger(value);
  return !number || *number != 0;
}

}  // namespace glyphsmith
