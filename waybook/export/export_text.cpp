#include "export/export_text.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "database/file_io.h"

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

void AppendTemplate(std::string& out, std::string_view tmpl,
                    std::initializer_list<TemplateArg> args) {
  static constexpr std::string_view kText = "%s";
  static constexpr std::string_view kNumber = "%2.6f";
  const TemplateArg* arg = args.begin();
  std::size_t pos = 0;
  for (;;) {
    const std::size_t mark = tmpl.find('%', pos);
    out.append(tmpl.substr(pos, mark - pos));
    if (mark == std::string_view::npos) break;
    if (arg == args.end()) throw std::logic_error("template has more placeholders than values");
    const std::string_view rest = tmpl.substr(mark);
    if (rest.starts_with(kText) && !arg->IsNumber()) {
      out.append(arg->Text());
      pos = mark + kText.size();
    } else if (rest.starts_with(kNumber) && arg->IsNumber()) {
      AppendFixed6(out, arg->Number());
      pos = mark + kNumber.size();
    } else {
      throw std::logic_error("template placeholder does not match its value");
    }
    ++arg;
  }
  if (arg != args.end()) throw std::logic_error("template has fewer placeholders than values");
}

std::string CommaToSpace(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == ',') c = ' ';
  }
  return result;
}

std::string OneLineText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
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

namespace {

// True when every line break is a CR LF pair.
bool AllBreaksAreCrLf(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', (cr ? cr : end) - p));
    if (lf) return false;  // a LF before the next CR is a lone LF
    if (!cr) return true;
    if (cr + 1 == end || cr[1] != '\n') return false;
    p = cr + 2;
  }
}

}  // namespace

std::string FileStepText(std::string document) {
  if (const auto nul = document.find('\0'); nul != std::string::npos) document.resize(nul);
  if (AllBreaksAreCrLf(document)) {
    if (!document.empty() && !document.ends_with("\r\n")) document.append("\r\n");
    return document;
  }
  std::string result;
  result.reserve(document.size() + document.size() / 16 + 2);
  // The text holds no NUL now, so the C string search finds every break.
  const char* p = document.c_str();
  for (;;) {
    const std::size_t run = std::strcspn(p, "\r\n");
    result.append(p, run);
    p += run;
    if (*p == '\0') break;
    result.append("\r\n");
    p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
  }
  if (!result.empty() && !result.ends_with("\r\n")) result.append("\r\n");
  return result;
}

void WriteExportFile(const std::filesystem::path& path, std::string document) {
  WriteFileAtomically(path, FileStepText(std::move(document)));
}

}  // namespace waybook
