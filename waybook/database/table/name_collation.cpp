#include "database/table/name_collation.h"

#include <algorithm>

#include "database/datapacket/cp1251.h"

namespace waybook {

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t x = Cp1251LowerCodePoint(static_cast<unsigned char>(a[i]));
    const char32_t y = Cp1251LowerCodePoint(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

int CompareNames(std::string_view a, std::string_view b) {
  if (const int c = CompareNamesIgnoringCase(a, b); c != 0) return c;
  const std::size_t n = a.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t x = Cp1251ToUnicode(static_cast<unsigned char>(a[i]));
    const char32_t y = Cp1251ToUnicode(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace waybook
