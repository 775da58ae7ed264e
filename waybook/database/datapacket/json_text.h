#pragma once
// Numbers and texts written as JSON that a web page may also read as
// script: numbers in the shortest form that reads back to the same double,
// with "." whatever the locale; texts as string literals that no name can
// end early, neither the string nor a script element holding it.

#include <string>
#include <string_view>

namespace waybook {

// Appends the shortest round-trip form of `value`; NaN and infinities,
// which no JSON number can take, as NaN.
void AppendJsNumber(std::string& out, double value);

// Appends a Windows-1251 text as a JSON string literal in UTF-8, quotes
// included. Besides what JSON asks for, "<", ">" and "&" are escaped, so
// that the text can never close a script element.
void AppendJsonStringFromCp1251(std::string& out, std::string_view cp1251);

}  // namespace waybook
