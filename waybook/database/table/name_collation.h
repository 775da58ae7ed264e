#pragma once
// The order of names: the one collation of both grids' name orders, the
// import's duplicate check and the moves of marks between categories.
//
// Names compare in their natural order: letters without regard to case,
// "ё" as "е", Latin and Cyrillic by their code points; a run of digits as
// the number it spells, so that "Точка 2" comes before "Точка 10" (of two
// equal numbers the one with fewer leading zeros first: "7" before "07").
// A shorter name comes before a longer one that starts with it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace waybook {

// Compares two Windows-1251 names in that order; names equal in it compare
// by their code points, so that the order is total and stable.
// Returns <0, 0 or >0.
int CompareNames(std::string_view a, std::string_view b);

// The natural order alone: names that differ only in letter case or in "ё"
// and "е" compare equal.
int CompareNamesIgnoringCase(std::string_view a, std::string_view b);

// Plain text without regard to letter case, by lower-cased code points (no
// numbers, "ё" not "е"): for file names such as icons', which must match a
// file exactly but for letter case.
int CompareTextIgnoringCase(std::string_view a, std::string_view b);

// The Windows-1251 byte each byte stands for when names are compared: its
// lower-case letter, "е" for "ё" and "Ё". The find folds text with it too.
const std::array<unsigned char, 256>& NameFoldTable();

// The collation key of a name: bytes that compare, one by one and a shorter
// key before a longer one that starts with it, as CompareNamesIgnoringCase
// compares the names. No byte of a key is 0. Appends at most `limit` bytes
// to `out` and returns how many.
std::size_t NameCollationKey(std::string_view name, unsigned char* out, std::size_t limit);
void AppendNameCollationKey(std::string_view name, std::string& out);

}  // namespace waybook
