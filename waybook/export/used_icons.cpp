#include "export/used_icons.h"

#include <algorithm>

#include "database/cp1251.h"

namespace waybook {

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t x = Cp1251LowerCodePoint(static_cast<unsigned char>(a[i]));
    const char32_t y = Cp1251LowerCodePoint(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void TUsedIcons::Add(std::string_view name) {
  const auto at = std::lower_bound(
      names_.begin(), names_.end(), name,
      [](const std::string& x, std::string_view y) { return CompareTextIgnoringCase(x, y) < 0; });
  if (at != names_.end() && CompareTextIgnoringCase(*at, name) == 0) return;
  names_.insert(at, std::string(name));
}

}  // namespace waybook
