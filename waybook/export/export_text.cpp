#include "export/export_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace waybook {

void AppendFixed(std::string& out, double value, int decimals) {
  if (value == 0) value = 0;  // minus zero
  char buffer[400];           // enough for every finite double in fixed notation
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  out.append(buffer, result.ptr);
}

void AppendColorText(std::string& out, std::int32_t color) {
  char buffer[8];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(color), 16);
  const auto digits = static_cast<std::size_t>(result.ptr - buffer);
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
    text(TemplateArg(tmpl.substr(pos, mark - pos)));
    if (mark == std::string_view::npos) break;
    if (arg == args.end()) throw std::logic_error("template has more placeholders than values");
    const std::string_view rest = tmpl.substr(mark);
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
  if (arg != args.end()) throw std::logic_error("template has fewer placeholders than values");
}

}  // namespace

void AppendTemplate(std::string& out, std::string_view tmpl,
                    std::initializer_list<TemplateArg> args) {
  fillTemplate(
      tmpl, args, [&](const TemplateArg& t) { out.append(t.Text()); },
      [&](double n) { AppendFixed6(out, n); });
}

void WriteTemplate(std::string_view tmpl, std::initializer_list<TemplateArg> args,
                   const std::function<void(std::string_view)>& sink) {
  std::string gathered;
  fillTemplate(
      tmpl, args,
      [&](const TemplateArg& t) {
        if (!t.IsLarge()) {
          gathered.append(t.Text());
          return;
        }
        if (!gathered.empty()) sink(gathered);
        gathered.clear();
        sink(t.Text());
      },
      [&](double n) { AppendFixed6(gathered, n); });
  if (!gathered.empty()) sink(gathered);
}

std::pair<std::string_view, std::string_view> SplitAtPlaceholder(std::string_view tmpl) {
  const std::size_t at = tmpl.find('%');
  if (at == std::string_view::npos || tmpl.substr(at, 2) != "%s" ||
      tmpl.find('%', at + 2) != std::string_view::npos) {
    throw std::logic_error("template has not exactly one text placeholder");
  }
  return {tmpl.substr(0, at), tmpl.substr(at + 2)};
}

std::string CommaToSpace(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == ',') c = ' ';
  }
  return result;
}

std::string OneLineText(std::string_view text) {
  // Most texts hold no line break and no NUL: copied whole.
  const auto special = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  const auto first = std::find_if(text.begin(), text.end(), special);
  std::string result(text.begin(), first);
  if (first == text.end()) return result;
  result.reserve(text.size());
  for (std::size_t i = std::size_t(first - text.begin()); i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result.push_back(' ');
    } else if (c == '\n') {
      result.push_back(' ');
    } else if (c != '\0') {
      result.push_back(c);
    }
  }
  return result;
}

}  // namespace waybook
