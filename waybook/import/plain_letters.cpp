/*
 * Converts UTF-8 to Windows-1251 one composed character at a time. A character the code page has
 * goes straight out; any other is tried against a small letter table, then through its
 * compatibility decomposition, and "?" is the last resort. The counts are added to and not reset,
 * so one object can gather the totals of several calls.
 */
#include "import/plain_letters.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>

#include "database/datapacket/cp1251.h"

namespace waybook {
namespace {

// Latin letters without a decomposition, and their plain form.
struct PlainLetter {
  char32_t letter;
  const char* plain;
};

constexpr std::array<PlainLetter, 21> kPlainLetters{{
    {U'\u00C6', "AE"}, {U'\u00D0', "D"},  {U'\u00D8', "O"},  {U'\u00DE', "Th"}, {U'\u00DF', "ss"},
    {U'\u00E6', "ae"}, {U'\u00F0', "d"},  {U'\u00F8', "o"},  {U'\u00FE', "th"}, {U'\u0110', "D"},
    {U'\u0111', "d"},  {U'\u0126', "H"},  {U'\u0127', "h"},  {U'\u0131', "i"},  {U'\u0141', "L"},
    {U'\u0142', "l"},  {U'\u0152', "OE"}, {U'\u0153', "oe"}, {U'\u0166', "T"},  {U'\u0167', "t"},
    {U'\u1E9E', "SS"},
}};
// The lookup below is a binary search, so a row added out of code point order could make it miss
// letters; here that stops the build instead.
static_assert(std::is_sorted(kPlainLetters.begin(), kPlainLetters.end(),
                             [](const PlainLetter& a, const PlainLetter& b) {
                               return a.letter < b.letter;
                             }));

const char* tableForm(char32_t c) {
  const auto it = std::lower_bound(kPlainLetters.begin(), kPlainLetters.end(), c,
                                   [](const PlainLetter& p, char32_t v) { return p.letter < v; });
  return it != kPlainLetters.end() && it->letter == c ? it->plain : nullptr;
}

bool isMark(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

// The plain form of one character the code page lacks, appended; false
// when some part of it has no Windows-1251 form either.
bool appendPlainForm(std::string& out, char32_t c) {
  if (const char* plain = tableForm(c)) {
    out += plain;
    return true;
  }
  const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
  // Collected apart from the output, so that a character failing at a later part leaves nothing
  // behind and the caller appends a lone "?".
  std::string plain;
  for (const char32_t part : decomposed.toUcs4()) {
    if (isMark(part)) continue;
    // A part can itself need the table: "ǿ" decomposes into "ø" and an acute accent, the accent is
    // skipped and "ø" gives "o".
    if (const char* form = tableForm(part)) {
      plain += form;
    } else if (const int byte = UnicodeToCp1251(part); byte >= 0) {
      plain += static_cast<char>(byte);
    } else {
      return false;
    }
  }
  out += plain;
  return true;
}

}  // namespace

void AppendPlainCp1251(std::string& out, std::string_view utf8, PlainLetterCounts& counts) {
  const QString composed = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))
                               .normalized(QString::NormalizationForm_C);
  for (const char32_t c : composed.toUcs4()) {
    if (const int byte = UnicodeToCp1251(c); byte >= 0) {
      out += static_cast<char>(byte);
      continue;
    }
    const std::size_t before = out.size();
    if (!appendPlainForm(out, c)) {
      out += '?';
      ++counts.replaced;
      continue;
    }
    ++counts.plain;
    // A dropped combining mark counts as plain too but adds no bytes; the size test keeps it from
    // becoming the example.
    if (counts.example.empty() && out.size() > before) {
      std::string letter;
      AppendUtf8(letter, c);
      counts.example =
          "\"" + letter + "\" as \"" + Cp1251ToUtf8(std::string_view(out).substr(before)) + "\"";
    }
  }
}

}  // namespace waybook
