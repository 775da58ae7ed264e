#pragma once
// The warnings of one file being read, and its text taken into the tables'
// code page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import/plain_letters.h"

namespace waybook {

class ImportLog {
 public:
  // `source` names the file in every warning (UTF-8).
  explicit ImportLog(std::string source) : source_(std::move(source)) {}

  const std::string& Source() const { return source_; }

  // How the text handed to LineText and Descr is encoded.
  enum class TextForm {
    Utf8,
    Cp1251,         // the tables' bytes already (an 8-bit file)
    Latin1OfCp1251  // Windows-1251 bytes read as Latin-1 and given as UTF-8
  };
  void SetTextForm(TextForm form) { form_ = form; }

  // "<file>: <problem>"
  void Warn(std::string_view problem);
  // "<file>: <object>: <problem>"; `object` is UTF-8 (see ObjectLabel).
  void Warn(std::string_view object, std::string_view problem);

  // A name or other one-line text for a table: converted (UTF-8 text as
  // AppendPlainCp1251 converts it), every line break
  // one space, NUL and (but in an 8-bit file) other control characters
  // except TAB dropped.
  std::string LineText(std::string_view text);
  // A description: converted, every line break CR LF, control characters
  // dropped as for LineText; blanks at the ends kept.
  std::string Descr(std::string_view text);

  // "placemark \"Name\"" (the name in UTF-8), or "placemark 5" for a nameless one.
  std::string ObjectLabel(std::string_view kind, std::string_view cp1251Name,
                          std::size_t ordinal) const;

  // The warnings, with one more at the end for characters stored in a plain
  // form and one for those that became "?" (see AppendPlainCp1251).
  std::vector<std::string> TakeWarnings();

 private:
  bool keeps(unsigned char byte) const;
  void appendFromUtf8(std::string& out, std::string_view text);
  void appendConverted(std::string& out, std::string_view text);

  std::string source_;
  TextForm form_ = TextForm::Utf8;
  PlainLetterCounts letters_;
  std::vector<std::string> warnings_;
};

// Parses a coordinate in degrees: an optional sign, digits with an optional
// "." and an optional exponent, nothing else. Locale-independent.
bool ParseDegrees(std::string_view text, double& value);

// Empty when the point lies within -180..180 longitude and -90..90 latitude,
// else the problem as text.
std::string PointProblem(double lon, double lat);

// Removes spaces, tabs, CR and LF at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace waybook
