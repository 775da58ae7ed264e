#pragma once
// Text for the tables' code page: the characters Windows-1251 lacks given
// the plain form it has, where there is one.

#include <cstddef>
#include <string>
#include <string_view>

namespace waybook {

// What AppendPlainCp1251 did to the characters Windows-1251 lacks.
struct PlainLetterCounts {
  std::size_t plain = 0;     // stored in a plain form: "ü" as "u", "ß" as "ss"
  std::size_t replaced = 0;  // stored as "?"
  std::string example;       // the first plain form, as "\"ü\" as \"u\"" (UTF-8)
};

// Appends well-formed UTF-8 text in Windows-1251. The text is composed
// first (Unicode NFC: "u" with a combining diaeresis is "ü"), so that a
// letter the code page holds stays whole; a character it lacks is given its
// compatibility decomposition (NFKD) without the combining marks ("ü" gives
// "u", "ǆ" gives "dz", "ﬁ" gives "fi"), or, for the Latin letters that have
// none, a letter of a small table ("đ" gives "d", "ł" gives "l", "ø" gives
// "o", "ß" gives "ss", "æ" gives "ae", "œ" gives "oe", "ı" gives "i", "ħ"
// gives "h", "ŧ" gives "t", "ð" gives "d", "þ" gives "th"). A character left
// with a part the code page lacks becomes "?"; a combining mark standing
// alone is dropped.
void AppendPlainCp1251(std::string& out, std::string_view utf8, PlainLetterCounts& counts);

}  // namespace waybook
