#pragma once
// The texts the user reads in the user's language: error messages, warnings
// and reports are written as English texts marked for the translation tools
// with QT_TRANSLATE_NOOP("waybook", ...) (QT_TRANSLATE_N_NOOP for
// a text with a count), and built by Message when they
// are raised. Without a translation installed (tests, the C locale) the
// English text is used as it is. Nothing written to a file comes from here.

#include <QtGlobal>

#include <initializer_list>
#include <string>
#include <string_view>

namespace waybook {

// The translation of `text` (marked with QT_TRANSLATE_NOOP("waybook", ...)),
// in UTF-8, with "%1" to "%9" replaced by the arguments byte for byte: file
// names and table texts (Windows-1251) keep their bytes.
std::string Message(const char* text, std::initializer_list<std::string_view> args = {});

// The same for a text whose English form depends on a count: "%n" is the
// count, and the translation has the forms the language's plural rules need.
std::string CountMessage(const char* text, long long count,
                         std::initializer_list<std::string_view> args = {});

}  // namespace waybook
