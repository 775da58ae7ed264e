#include "import/import_log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/message_text.h"

namespace waybook {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

void ImportLog::Warn(std::string_view problem) {
  warnings_.push_back(source_ + ": " + std::string(problem));
}

void ImportLog::Warn(std::string_view object, std::string_view problem) {
  warnings_.push_back(source_ + ": " + std::string(object) + ": " + std::string(problem));
}

void ImportLog::appendFromUtf8(std::string& out, std::string_view text) {
  // The start of the run of well-formed UTF-8 being read, in the text and in
  // `out`: a character the code page lacks makes the whole run go the slow
  // way, where a combining mark may join the letter before it.
  std::size_t run = 0, runOut = out.size();
  for (std::size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++pos;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, pos, c);
    if (length == 0) {  // not UTF-8: the byte as it is
      out += static_cast<char>(b);
      run = ++pos;
      runOut = out.size();
      continue;
    }
    if (const int mapped = UnicodeToCp1251(c); mapped >= 0) {
      out += static_cast<char>(mapped);
      pos += length;
      continue;
    }
    std::size_t end = pos + length;
    while (end < text.size()) {
      const std::size_t next =
          static_cast<unsigned char>(text[end]) < 0x80 ? 1 : DecodeUtf8(text, end, c);
      if (next == 0) break;
      end += next;
    }
    out.resize(runOut);
    AppendPlainCp1251(out, text.substr(run, end - run), letters_);
    pos = run = end;
    runOut = out.size();
  }
}

void ImportLog::appendConverted(std::string& out, std::string_view text) {
  if (form_ == TextForm::Utf8) return appendFromUtf8(out, text);
  if (form_ == TextForm::Cp1251) return out.append(text), void();
  // Read as Latin-1, every code point below 256 is the byte it came from;
  // larger ones come from character references and are converted.
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b == 0xC2 || b == 0xC3) && i + 1 < text.size()) {
      out +=
          static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
      i += 2;
    } else if (b >= 0xC4) {
      const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      appendFromUtf8(out, text.substr(i, length));
      i += length;
    } else {
      out += static_cast<char>(b);
      ++i;
    }
  }
}

bool ImportLog::keeps(unsigned char byte) const {
  if (byte >= 0x20 || byte == '\t') return true;
  // An 8-bit file holds the tables' bytes as they were written out; XML text
  // gets no control characters into a table, where they would make the
  // table's own XML file ill-formed.
  return form_ == TextForm::Cp1251 && byte != 0;
}

std::string ImportLog::LineText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendConverted(out, text);
  // Filtered in place: the text only shrinks.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == '\r' || b == '\n') {
      if (b == '\r' && i + 1 < out.size() && out[i + 1] == '\n') ++i;
      out[kept++] = ' ';
    } else if (keeps(b)) {
      out[kept++] = out[i];
    }
  }
  out.resize(kept);
  return out;
}

std::string ImportLog::Descr(std::string_view text) {
  std::string converted;
  converted.reserve(text.size());
  appendConverted(converted, text);
  bool plain = true;
  for (char c : converted) plain = plain && keeps(static_cast<unsigned char>(c));
  if (plain) return converted;
  std::string out;
  out.reserve(converted.size() + converted.size() / 32);
  for (std::size_t i = 0; i < converted.size(); ++i) {
    const auto b = static_cast<unsigned char>(converted[i]);
    if (b == '\r' || b == '\n') {
      if (b == '\r' && i + 1 < converted.size() && converted[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (keeps(b)) {
      out += converted[i];
    }
  }
  return out;
}

std::string ImportLog::ObjectLabel(std::string_view kind, std::string_view cp1251Name,
                                   std::size_t ordinal) const {
  // The kind is marked for translation where it is named.
  const std::string kindText = Message(std::string(kind).c_str());
  if (cp1251Name.empty()) {
    //: An object of a file without a name: its kind and number ("placemark 5").
    return Message(QT_TRANSLATE_NOOP("waybook", "%1 %2"), {kindText, std::to_string(ordinal)});
  }
  //: An object of a file: its kind and name ("placemark "Name"").
  return Message(QT_TRANSLATE_NOOP("waybook", "%1 \"%2\""), {kindText, Cp1251ToUtf8(cp1251Name)});
}

std::vector<std::string> ImportLog::TakeWarnings() {
  if (letters_.plain > 0) {
    Warn((letters_.plain == 1
              ? Message(QT_TRANSLATE_NOOP(
                    "waybook",
                    "1 character has no Windows-1251 form and was stored without its marks"))
              : CountMessage(QT_TRANSLATE_N_NOOP("waybook",
                                                 "%n characters have no Windows-1251 form and were "
                                                 "stored without their marks"),
                             static_cast<long long>(letters_.plain))) +
         (letters_.example.empty() ? "" : " (" + letters_.example + ")"));
  }
  if (letters_.replaced > 0) {
    Warn(letters_.replaced == 1
             ? Message(QT_TRANSLATE_NOOP("waybook",
                                         "1 character has no Windows-1251 form and became \"?\""))
             : CountMessage(
                   QT_TRANSLATE_N_NOOP("waybook",
                                       "%n characters have no Windows-1251 form and became \"?\""),
                   static_cast<long long>(letters_.replaced)));
  }
  letters_ = {};
  return std::move(warnings_);
}

bool ParseDegrees(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) ||
                        text.front() == '-' || text.front() == '.')) {
    return false;  // from_chars would take "inf" and "nan"
  }
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(value);
}

std::string PointProblem(double lon, double lat) {
  if (!(lon >= -180 && lon <= 180)) {
    return Message(QT_TRANSLATE_NOOP("waybook", "longitude outside -180..180"));
  }
  if (!(lat >= -90 && lat <= 90)) {
    return Message(QT_TRANSLATE_NOOP("waybook", "latitude outside -90..90"));
  }
  return {};
}

}  // namespace waybook
