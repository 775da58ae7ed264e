#include "export/type_codes.h"

#include <array>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"

namespace waybook {
namespace {

std::array<unsigned char, 256> MakeLowerBytes() {
  std::array<unsigned char, 256> lower{};
  for (int byte = 0; byte < 256; ++byte) {
    const int mapped = UnicodeToCp1251(Cp1251LowerCodePoint(static_cast<unsigned char>(byte)));
    lower[byte] = static_cast<unsigned char>(mapped < 0 ? byte : mapped);
  }
  return lower;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string LowerCaseCp1251(std::string_view text) {
  static const std::array<unsigned char, 256> kLowerBytes = MakeLowerBytes();
  std::string result(text);
  for (char& c : result) c = static_cast<char>(kLowerBytes[static_cast<unsigned char>(c)]);
  return result;
}

std::vector<IniSectionType> ReadIniSectionTypes(std::string_view text) {
  // NUL bytes are dropped, as in table texts: in a type line one would end
  // the written file there.
  std::string withoutNul;
  if (text.find('\0') != std::string_view::npos) {
    withoutNul.reserve(text.size());
    for (const char c : text) {
      if (c != '\0') withoutNul.push_back(c);
    }
    text = withoutNul;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<IniSectionType> sections;
  std::unordered_map<std::string, std::size_t> firstByName;
  IniSectionType* current = nullptr;  // the first occurrence of the current section's name
  bool typeSeen = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      const std::string name(
          TrimBlanks(line.substr(1, close == line.npos ? line.npos : close - 1)));
      sections.push_back({name, {}});
      const auto [at, added] = firstByName.emplace(LowerCaseCp1251(name), sections.size() - 1);
      current = added ? &sections.back() : nullptr;
      typeSeen = false;
      continue;
    }
    const auto equals = line.find('=');
    if (current == nullptr || typeSeen || equals == std::string_view::npos) continue;
    if (LowerCaseCp1251(TrimBlanks(line.substr(0, equals))) == "type") {
      current->type = std::string(TrimBlanks(line.substr(equals + 1)));
      typeSeen = true;
    }
  }
  // Later occurrences of a name read the values of the first one.
  for (IniSectionType& section : sections) {
    section.type = sections[firstByName.at(LowerCaseCp1251(section.section))].type;
  }
  return sections;
}

void TTypeCodes::Clear() {
  entries_.clear();
  firstByName_.clear();
}

void TTypeCodes::Add(std::string entry) {
  const std::string_view view(entry);
  firstByName_.emplace(LowerCaseCp1251(view.substr(0, view.find('='))), entries_.size());
  entries_.push_back(std::move(entry));
}

std::optional<std::string_view> TTypeCodes::Find(std::string_view name) const {
  const auto found = firstByName_.find(LowerCaseCp1251(name));
  if (found == firstByName_.end()) return std::nullopt;
  const std::string_view entry(entries_[found->second]);
  return entry.substr(entry.find('=') + 1);
}

void LoadTypeCodesFromFile(TTypeCodes& codes, const std::filesystem::path& iconIndexFile) {
  codes.Clear();
  std::string text;
  try {
    text = ReadFileBytes(iconIndexFile);
  } catch (const NotRegularFileError&) {
    throw;  // a FIFO or a device in its place: a fault to report
  } catch (const Error&) {
    return;  // no index file: every object gets the default type
  }
  for (const IniSectionType& section : ReadIniSectionTypes(text)) {
    codes.Add(section.section + "=0x" + section.type);
  }
}

std::string MpTypeLine(const TTypeCodes& codes, std::string_view name) {
  const auto value = codes.Find(name);
  // "0x" alone comes from a section without a Type value; a map compiler
  // refuses it, so it gets the default like a missing entry.
  if (!value || value->empty() || *value == "0x") return "Type=0x0b00";
  return "Type=" + std::string(*value);
}

}  // namespace waybook
