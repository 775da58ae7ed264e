/*
 * Keeps a sorted list free of duplicates by binary search.
 */
#include "export/used_icons.h"

#include <algorithm>

#include "database/table/name_collation.h"

namespace waybook {

void TUsedIcons::Add(std::string_view name) {
  const auto at = std::lower_bound(
      names_.begin(), names_.end(), name,
      [](const std::string& x, std::string_view y) { return CompareTextIgnoringCase(x, y) < 0; });
  // An equal name can only stand at the lower bound, which is otherwise the place to insert.
  if (at != names_.end() && CompareTextIgnoringCase(*at, name) == 0) return;
  names_.insert(at, std::string(name));
}

}  // namespace waybook
