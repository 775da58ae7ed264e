#pragma once
// The order of names in the tables' indexes.

#include <string_view>

namespace waybook {

// Compares two Windows-1251 names: by their lower-cased code points first,
// a shorter name before a longer one that starts with it; names equal in
// that way by their code points, so that the order is total and stable.
// Returns <0, 0 or >0.
int CompareNames(std::string_view a, std::string_view b);

// The first half of that order alone: names that differ only in letter case
// compare equal.
int CompareNamesIgnoringCase(std::string_view a, std::string_view b);

}  // namespace waybook
