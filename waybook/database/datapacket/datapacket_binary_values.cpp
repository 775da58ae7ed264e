/*
 * Turns packed date, time, decimal and wide-string values into text appended to the caller's
 * string. A timestamp is split into a day number and a time of day, which go through the same date
 * and time routines as single values. Input is checked before output starts, so a rejected value
 * leaves the string as it was.
 */
#include "database/datapacket/datapacket_binary_values.h"

#include <cmath>

#include "database/datapacket/cp1251.h"

namespace waybook {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kLastDay = 3'652'059;  // 9999-12-31

// Fills the buffer from its last digit back, which gives leading zeros: 7 in two digits is "07".
// The value must not be negative, digits may be at most 8, and higher digits that do not fit are
// dropped.
void appendDigits(std::string& out, std::int64_t value, int digits) {
  char buffer[8];
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = char('0' + value % 10);
    value /= 10;
  }
  out.append(buffer, std::size_t(digits));
}

// Days counted from 0001-01-01 (day 1) to the civil date.
void civilFromDayNumber(std::int64_t dayNumber, std::int64_t& year, int& month, int& day) {
  // Shift to days since 0000-03-01, so that leap days end each 400-year era.
  const std::int64_t z = dayNumber - 719'163 + 719'468;
  const std::int64_t era = z / 146'097;  // z is positive for day numbers >= 1
  const std::int64_t doe = z - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March here, so January is 10 and February 11 of the year before, hence the
  // added year below. Day number 1 gives z = 306, doy = 306, mp = 10: January 1 of year 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

bool AppendDateText(std::string& out, std::int64_t dayNumber) {
  if (dayNumber < 1 || dayNumber > kLastDay) return false;
  std::int64_t year;
  int month, day;
  civilFromDayNumber(dayNumber, year, month, day);
  appendDigits(out, year, 4);
  appendDigits(out, month, 2);
  appendDigits(out, day, 2);
  return true;
}

bool AppendTimeText(std::string& out, std::int64_t ms) {
  if (ms < 0 || ms >= kMsPerDay) return false;
  appendDigits(out, ms / 3'600'000, 2);
  out += ':';
  appendDigits(out, ms / 60'000 % 60, 2);
  out += ':';
  // 45'296'789 ms leaves 56'789 here, so the text is "12:34:56789".
  appendDigits(out, ms % 60'000, 5);
  return true;
}

bool AppendTimestampText(std::string& out, double ms) {
  if (!std::isfinite(ms) || ms < double(kMsPerDay) || ms >= double((kLastDay + 1) * kMsPerDay)) {
    return false;
  }
  const auto total = static_cast<std::int64_t>(std::llround(ms));
  const std::int64_t day = total / kMsPerDay;
  const std::int64_t time = total % kMsPerDay;
  // Rounding can carry a value just below the upper limit into the day after the last one, so the
  // day is checked again.
  if (day > kLastDay || !AppendDateText(out, day)) return false;
  if (time != 0) {
    out += 'T';
    AppendTimeText(out, time);
  }
  return true;
}

BcdText AppendBcdText(std::string& out, std::string_view value) {
  if (value.size() != kBcdValueSize) return BcdText::Invalid;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(value[i]); };
  const unsigned precision = byte(0);
  const unsigned scale = byte(1) & 0x3F;
  const bool negative = (byte(1) & 0x80) != 0;
  // The blank flag is tested before precision and scale, so a blank value with unusable ones still
  // counts as blank.
  if (byte(1) & 0x40) return BcdText::Blank;
  if (precision > 2 * (kBcdValueSize - 2) || scale > precision) return BcdText::Invalid;

  std::string digits;
  for (unsigned i = 0; i < precision; ++i) {
    const unsigned b = byte(2 + i / 2);
    const unsigned nibble = i % 2 == 0 ? b >> 4 : b & 0x0F;
    if (nibble > 9) return BcdText::Invalid;
    digits += char('0' + nibble);
  }
  // Digits 012340 with scale 3 split into "012" and "340", trimmed to "12.34".
  const std::size_t intDigits = precision - scale;
  std::size_t intBegin = 0;
  while (intBegin < intDigits && digits[intBegin] == '0') ++intBegin;
  std::size_t fracEnd = digits.size();
  while (fracEnd > intDigits && digits[fracEnd - 1] == '0') --fracEnd;

  const bool zero = intBegin == intDigits && fracEnd == intDigits;
  // A negative zero gets no sign.
  if (negative && !zero) out += '-';
  if (intBegin == intDigits) {
    out += '0';
  } else {
    out.append(digits, intBegin, intDigits - intBegin);
  }
  if (fracEnd > intDigits) {
    out += '.';
    out.append(digits, intDigits, fracEnd - intDigits);
  }
  return BcdText::Value;
}

bool AppendUtf16AsCp1251(std::string& out, std::string_view utf16) {
  if (utf16.size() % 2 != 0) return false;
  const auto unit = [&](std::size_t i) {
    return char16_t(static_cast<unsigned char>(utf16[i]) | static_cast<unsigned char>(utf16[i + 1])
                                                               << 8);
  };
  for (std::size_t i = 0; i < utf16.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 2 < utf16.size()) {
      const char16_t low = unit(i + 2);
      // Skipping the low half makes a pair one '?'; without a low half, the next unit is converted
      // by itself.
      if (low >= 0xDC00 && low <= 0xDFFF) i += 2;  // a pair: outside the code page
      out += '?';
      continue;
    }
    const int b = UnicodeToCp1251(u);
    out += b < 0 ? '?' : char(b);
  }
  return true;
}

}  // namespace waybook
