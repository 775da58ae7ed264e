#pragma once
// Value texts of the XML datapacket form: escaping, numbers and Base64.

#include <cstdint>
#include <string>
#include <string_view>

namespace waybook {

// Appends text as an attribute value: < > & ' " CR LF TAB and backslash
// become references; every other byte is written as it is.
void AppendEscaped(std::string& out, std::string_view text);

void AppendInteger(std::string& out, std::int64_t value);

// At most 16 significant digits in the general style, "." as decimal point,
// whatever the locale: the shortest text that reads back to the same value
// when it has no more than 16 digits, else the value rounded to 16 digits.
void AppendFloat(std::string& out, double value);
std::string FormatFloat(double value);

void AppendBase64(std::string& out, std::string_view bytes);
// Decodes Base64 (white space ignored, "=" padding optional at the end).
// Returns false on any other character or a broken length.
bool DecodeBase64(std::string_view text, std::string& out);

// Equality of two texts with ASCII letters compared without regard to case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Strict decimal parsing, locale-independent; false on any stray character.
bool ParseInteger(std::string_view text, std::int64_t& value);
bool ParseFloat(std::string_view text, double& value);

}  // namespace waybook
