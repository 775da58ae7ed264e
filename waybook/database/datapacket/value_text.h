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

// The same, written at `to`, which has room for them; each returns the end
// of what it wrote. Room: 6 bytes a byte of text; 20 for an integer;
// kFloatRoom for a float; 4 for each 3 bytes (and a part) for Base64.
char* WriteEscaped(char* to, std::string_view text);
char* WriteInteger(char* to, std::int64_t value);
inline constexpr std::size_t kFloatRoom = 48;
char* WriteFloat(char* to, double value);
char* WriteBase64(char* to, std::string_view bytes);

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
