#pragma once
// Number, colour and template texts shared by the writers, and the file step
// that writes a finished document.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace waybook {

// A number in fixed-point with exactly `decimals` decimals, "." as the
// decimal point whatever the process locale, "-" for negative values, no
// padding. Minus zero is written as zero.
void AppendFixed(std::string& out, double value, int decimals);

// A coordinate as "%2.6f" gives it: AppendFixed with six decimals.
inline void AppendFixed6(std::string& out, double value) { AppendFixed(out, value, 6); }

// The stored 32-bit colour taken as unsigned, in upper-case hexadecimal,
// zero-padded to at least six digits: 255 gives "0000FF".
void AppendColorText(std::string& out, std::int32_t color);

// One value for a template placeholder: text for "%s", a number for "%2.6f".
class TemplateArg {
 public:
  TemplateArg(std::string_view text) : text_(text) {}  // NOLINT: implicit by design
  TemplateArg(const std::string& text) : text_(text) {}
  TemplateArg(const char* text) : text_(text) {}
  TemplateArg(double number) : isNumber_(true), number_(number) {}
  // A text that WriteTemplate hands on as a piece of its own, uncopied.
  static TemplateArg Large(std::string_view text) {
    TemplateArg arg(text);
    arg.isLarge_ = true;
    return arg;
  }
  // A text put in as AppendOneLineText gives it, without a copy of its own.
  static TemplateArg OneLine(std::string_view text, bool commasToSpaces = false) {
    TemplateArg arg(text);
    arg.oneLine_ = true;
    arg.commasToSpaces_ = commasToSpaces;
    return arg;
  }

  bool IsNumber() const { return isNumber_; }
  bool IsLarge() const { return isLarge_; }
  std::string_view Text() const { return text_; }
  double Number() const { return number_; }
  // Appends the text as it goes into the template.
  void AppendTextTo(std::string& out) const;

 private:
  bool isNumber_ = false;
  bool isLarge_ = false;
  bool oneLine_ = false;
  bool commasToSpaces_ = false;
  std::string_view text_;
  double number_ = 0;
};

// Appends the template with its placeholders ("%s", "%2.6f") filled by the
// arguments in order. Throws std::logic_error when placeholders and
// arguments do not match: the templates are fixed, so that is a bug.
void AppendTemplate(std::string& out, std::string_view tmpl,
                    std::initializer_list<TemplateArg> args);

// The same, handed to `sink` in pieces: the template's text and the small
// arguments gathered into one piece between large arguments, each large
// argument passed as it stands.
void WriteTemplate(std::string_view tmpl, std::initializer_list<TemplateArg> args,
                   const std::function<void(std::string_view)>& sink);

// The template's text before and after its only placeholder, a "%s".
// Throws std::logic_error for any other template.
std::pair<std::string_view, std::string_view> SplitAtPlaceholder(std::string_view tmpl);

// The text with every line break (CR LF, a lone CR, a lone LF) replaced by
// one space and every NUL byte dropped, for formats that keep one record per
// line; with `commasToSpaces`, every "," replaced by one space as well.
void AppendOneLineText(std::string& out, std::string_view text, bool commasToSpaces = false);
std::string OneLineText(std::string_view text);

}  // namespace waybook
