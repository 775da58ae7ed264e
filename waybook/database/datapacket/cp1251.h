#pragma once
// Windows-1251, the 8-bit code page of the tables' text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace waybook {

// The Unicode code point of one Windows-1251 byte (U+FFFD for the one unused byte 0x98).
char32_t Cp1251ToUnicode(unsigned char byte);

// The Windows-1251 byte of a code point, or -1 when the code page has none.
int UnicodeToCp1251(char32_t codePoint);

// The lower-case code point of one Windows-1251 byte (Latin and Cyrillic letters).
char32_t Cp1251LowerCodePoint(unsigned char byte);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

std::string Cp1251ToUtf8(std::string_view text);

// Decodes the well-formed UTF-8 sequence at `pos` (an ASCII byte included):
// its length, or 0 when the bytes there are no such sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& out);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Converts UTF-8 to Windows-1251. A character the code page lacks becomes '?'
// and sets `lossy`. Malformed sequences are taken byte by byte.
std::string Utf8ToCp1251(std::string_view text, bool* lossy = nullptr);

}  // namespace waybook
