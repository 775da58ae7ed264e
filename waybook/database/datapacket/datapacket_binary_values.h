#pragma once
// Value texts of the binary datapacket's date, time, decimal and wide-string
// values: the same texts the XML form holds for them.

#include <cstdint>
#include <string>
#include <string_view>

namespace waybook {

// "YYYYMMDD" of a day number counted from 0001-01-01 as day 1. False (and
// nothing appended) outside the years 1 to 9999.
bool AppendDateText(std::string& out, std::int64_t dayNumber);

// "HH:MM:SSmmm" (seconds and milliseconds as one 5-digit number) of the
// milliseconds since midnight. False outside one day.
bool AppendTimeText(std::string& out, std::int64_t milliseconds);

// A timestamp held as milliseconds counted from 0000-12-31 00:00:
// "YYYYMMDD" at midnight, else "YYYYMMDDTHH:MM:SSmmm". False when it is no
// finite moment in the years 1 to 9999.
bool AppendTimestampText(std::string& out, double milliseconds);

// The size of a packed decimal value, whatever its type word says.
inline constexpr std::size_t kBcdValueSize = 18;

enum class BcdText { Value, Blank, Invalid };

// A packed decimal value (precision, sign and scale, then two digits per
// byte, high nibble first) as plain decimal text, e.g. "-12.34": no leading
// zeros, no trailing zeros after the point. Blank values append nothing.
BcdText AppendBcdText(std::string& out, std::string_view value);

// UTF-16LE text converted to Windows-1251; a character the code page lacks
// becomes '?'. False on an odd byte count.
bool AppendUtf16AsCp1251(std::string& out, std::string_view utf16);

}  // namespace waybook
