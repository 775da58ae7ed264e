/*
 * Turns numbers, colours and templates into text appended to a caller's string or handed to a
 * sink. Both template writers run on one matching loop, which walks the placeholders and calls
 * back for text and for numbers; the callbacks decide where each part goes. One-line texts are
 * scanned eight bytes at a time, so that long runs without special characters are copied whole.
 */
#include "export/export_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace waybook {

void AppendFixed(std::string& out, double value, int decimals) {
  if (value == 0) value = 0;  // minus zero
  // The largest double has 309 digits before the point; with sign and point that leaves 89 bytes
  // for decimals.
  char buffer[400];           // enough for every finite double in fixed notation
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  out.append(buffer, result.ptr);
}

void AppendColorText(std::string& out, std::int32_t color) {
  // A 32-bit value has at most eight hex digits, so -1 fits as "FFFFFFFF". No terminator is
  // written, which is why the length comes from the result pointer.
  char buffer[8];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(color), 16);
  const auto digits = static_cast<std::size_t>(result.ptr - buffer);
  // For 255 the digits are "ff", so four zeros go first; the loop below then raises the letters to
  // upper case.
  if (digits < 6) out.append(6 - digits, '0');
  for (const char* p = buffer; p != result.ptr; ++p) {
    out.push_back(*p >= 'a' && *p <= 'f' ? static_cast<char>(*p - 'a' + 'A') : *p);
  }
}

namespace {

// Fills the template: `text` gets the template's own text and the text
// arguments, `number` the number arguments, in order.
template <typename Text, typename Number>
void fillTemplate(std::string_view tmpl, std::initializer_list<TemplateArg> args, Text text,
                  Number number) {
  static constexpr std::string_view kText = "%s";
  static constexpr std::string_view kNumber = "%2.6f";
  const TemplateArg* arg = args.begin();
  std::size_t pos = 0;
  for (;;) {
    const std::size_t mark = tmpl.find('%', pos);
    // With no further "%" the count is still huge and substr cuts it to the rest of the template,
    // so the tail is delivered before the loop ends.
    text(TemplateArg(tmpl.substr(pos, mark - pos)));
    if (mark == std::string_view::npos) break;
    if (arg == args.end()) throw std::logic_error("template has more placeholders than values");
    const std::string_view rest = tmpl.substr(mark);
    // Placeholder and argument must agree in kind. Any other "%" in a template throws, "%%"
    // included, so a literal percent sign has to come in through a text argument.
    if (rest.starts_with(kText) && !arg->IsNumber()) {
      text(*arg);
      pos = mark + kText.size();
    } else if (rest.starts_with(kNumber) && arg->IsNumber()) {
      number(arg->Number());
      pos = mark + kNumber.size();
    } else {
      throw std::logic_error("template placeholder does not match its value");
    }
    ++arg;
  }
  // By now the text is already delivered, so a mismatch leaves partial output behind.
  if (arg != args.end()) throw std::logic_error("template has fewer placeholders than values");
}

}  // namespace

void TemplateArg::AppendTextTo(std::string& out) const {
  if (oneLine_) {
    AppendOneLineText(out, text_, commasToSpaces_);
  } else {
    out.append(text_);
  }
}

void AppendTemplate(std::string& out, std::string_view tmpl,
                    std::initializer_list<TemplateArg> args) {
  fillTemplate(
      tmpl, args, [&](const TemplateArg& t) { t.AppendTextTo(out); },
      [&](double n) { AppendFixed6(out, n); });
}

void WriteTemplate(std::string_view tmpl, std::initializer_list<TemplateArg> args,
                   const std::function<void(std::string_view)>& sink) {
  std::string gathered;
  fillTemplate(
      tmpl, args,
      [&](const TemplateArg& t) {
        if (!t.IsLarge()) {
          t.AppendTextTo(gathered);
          return;
        }
        // What was gathered must go out before the large text to keep the order: "<a>%s</a>" with
        // a large argument reaches the sink as "<a>", the text, "</a>".
        if (!gathered.empty()) sink(gathered);
        gathered.clear();
        sink(t.Text());
      },
      [&](double n) { AppendFixed6(gathered, n); });
  if (!gathered.empty()) sink(gathered);
}

std::pair<std::string_view, std::string_view> SplitAtPlaceholder(std::string_view tmpl) {
  const std::size_t at = tmpl.find('%');
  // Checks that the first "%" begins "%s" and that no other "%" follows.
  if (at == std::string_view::npos || tmpl.substr(at, 2) != "%s" ||
      tmpl.find('%', at + 2) != std::string_view::npos) {
    throw std::logic_error("template has not exactly one text placeholder");
  }
  return {tmpl.substr(0, at), tmpl.substr(at + 2)};
}

namespace {

// Whether any byte of `word` is `c`.
constexpr std::uint64_t hasByte(std::uint64_t word, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t x = word ^ (kOnes * std::uint8_t(c));
  // XOR turns a matching byte into 0, and subtracting 1 from it sets its top bit, which ~x lets
  // through. A borrow can also mark a byte above a real match, so only zero or nonzero counts, not
  // the position.
  return (x - kOnes) & ~x & (kOnes << 7);
}

// The first line break, NUL or (with `commas`) comma at or after `from`;
// eight bytes are looked at a time.
std::size_t findLineSpecial(std::string_view text, std::size_t from, bool commas) {
  const auto special = [commas](char c) {
    return c == '\r' || c == '\n' || c == '\0' || (commas && c == ',');
  };
  // Stops at the first block holding a special byte; the byte loop below then finds the exact
  // place and also covers a tail shorter than eight bytes.
  for (; from + 8 <= text.size(); from += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + from, sizeof word);
    if (hasByte(word, '\r') | hasByte(word, '\n') | hasByte(word, '\0') |
        (commas ? hasByte(word, ',') : 0)) {
      break;
    }
  }
  while (from < text.size() && !special(text[from])) ++from;
  return from;
}

}  // namespace

void AppendOneLineText(std::string& out, std::string_view text, bool commasToSpaces) {
  // The runs between special characters are appended whole: most texts are
  // one run.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t clean = findLineSpecial(text, i, commasToSpaces);
    out.append(text, i, clean - i);
    if (clean == text.size()) break;
    const char c = text[clean];
    i = clean + 1;
    // Takes CR LF as one break, so "a\r\nb" gives "a b" and not two spaces.
    if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
    if (c != '\0') out.push_back(' ');
  }
}

std::string OneLineText(std::string_view text) {
  std::string result;
  AppendOneLineText(result, text);
  return result;
}

}  // namespace waybook
