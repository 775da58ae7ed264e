/*
 * Breaks XML text into start tags, end tags and the end of the text; character data, comments,
 * CDATA sections, processing instructions and document type declarations are passed over. The text
 * may arrive piece by piece: `Next` runs one scan, and where that scan hits the end of an
 * incomplete text, `NeedMore` brings it back to fetch more and scan again from the same position.
 * The tag last read leaves its name, attributes and self-closing state in members that the next
 * tag overwrites, so a caller uses them before going on. Attribute values stay raw, and
 * `AppendUnescaped` turns their references into CP1251 bytes.
 */
#include "database/datapacket/xml_scanner.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/datapacket/cp1251.h"

namespace waybook {
namespace {

enum CharClass : unsigned char { kSpace = 1, kNameChar = 2 };

// Any byte that is neither white space nor one of the six delimiters counts as a name character,
// bytes from 0x80 up included, so names are not held to XML's own rules.
constexpr std::array<unsigned char, 256> kCharClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (unsigned c = 0; c < 256; ++c) classes[c] = kNameChar;
  for (const unsigned char c : {' ', '\t', '\r', '\n'}) classes[c] = kSpace;
  for (const unsigned char c : {'=', '/', '>', '<', '"', '\''}) classes[c] = 0;
  return classes;
}();

// The cast matters where char is signed: a byte such as 0xE0 would otherwise be a negative index.
bool isSpace(char c) { return kCharClasses[static_cast<unsigned char>(c)] & kSpace; }

bool isNameChar(char c) { return kCharClasses[static_cast<unsigned char>(c)] & kNameChar; }

// Where an attribute value that begins at `from` ends: at its closing quote
// or at a '<' before it (which the caller refuses); npos when the text holds
// neither. `reference` tells whether a '&' comes first. Values are short
// numbers or long Base64, so both are looked for in one pass of 16 bytes a
// step, not a library search for each.
std::size_t findValueEnd(std::string_view text, std::size_t from, char quote, bool& reference) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i quotes = _mm_set1_epi8(quote);
  const __m128i opens = _mm_set1_epi8('<');
  const __m128i ampersands = _mm_set1_epi8('&');
  // The bound keeps each 16-byte load inside the text; the shorter rest is left to the byte loop
  // below.
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const auto ends = unsigned(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), _mm_cmpeq_epi8(bytes, opens))));
    const auto amps = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ampersands)));
    if (ends != 0) {
      const unsigned at = unsigned(__builtin_ctz(ends));
      // Only a '&' before the end counts. With the end at byte 5 the mask is 31, which keeps bytes
      // 0 to 4 and ignores a '&' in whatever follows the value.
      if (amps & ((1u << at) - 1)) reference = true;
      return i + at;
    }
    if (amps != 0) reference = true;
  }
#endif
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == quote || c == '<') return i;
    if (c == '&') reference = true;
  }
  return std::string_view::npos;
}

}  // namespace

// Never returns, and callers rely on that: they go on as if the condition they tested holds.
// `base_` turns a position in this text into one in the whole input.
void XmlScanner::fail(std::size_t at, const char* reason) const {
  // Short of the end of the text every failure may be a tag cut by the end
  // of what has come so far: it is tried again with more.
  if (!complete_) throw NeedMore{};
  throw XmlSyntaxError{base_ + at, reason};
}

// Callers first move `pos_` behind the opening characters, so these cannot serve as part of the
// terminator: "<!-->" does not close itself.
void XmlScanner::skipPast(std::string_view terminator, const char* what) {
  const std::size_t found = text_.find(terminator, pos_);
  if (found == std::string_view::npos) fail(pos_, what);
  pos_ = found + terminator.size();
}

void XmlScanner::skipDoctype() {
  // <!DOCTYPE name [ internal subset ] >: brackets and quotes may hold '>'.
  int depth = 0;
  char quote = 0;
  for (; pos_ < text_.size(); ++pos_) {
    const char c = text_[pos_];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      ++pos_;
      return;
    }
  }
  fail(pos_, "unterminated document type declaration");
}

// Retries after `NeedMore` with `pos_` put back, as the broken-off attempt may have moved it. This
// needs `more_` to return the text with its earlier positions unchanged. A text that did not grow
// is taken as complete; from then on `fail` throws the syntax error instead, so the loop ends.
XmlScanner::Token XmlScanner::Next() {
  const std::size_t start = pos_;
  for (;;) {
    try {
      return next();
    } catch (const NeedMore&) {
      const std::size_t had = text_.size();
      text_ = more_();
      complete_ = text_.size() == had;
      pos_ = start;
    }
  }
}

XmlScanner::Token XmlScanner::next() {
  for (;;) {
    const void* lt =
        pos_ < text_.size() ? std::memchr(text_.data() + pos_, '<', text_.size() - pos_) : nullptr;
    if (!lt) {
      if (!complete_) throw NeedMore{};
      pos_ = text_.size();
      return Token::End;
    }
    pos_ = static_cast<std::size_t>(static_cast<const char*>(lt) - text_.data());
    tagOffset_ = pos_;
    // Nearly every tag is a start tag: it is told by one byte.
    const char second = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    // A '<' that is the last byte gives '\0' here and goes to `readStartTag`, which fails on the
    // empty name and so asks for more text if there may be any.
    if (second != '?' && second != '!' && second != '/') {
      readStartTag();
      return Token::StartTag;
    }
    const std::string_view rest = text_.substr(pos_);
    if (rest.starts_with("<?")) {
      pos_ += 2;
      skipPast("?>", "unterminated processing instruction");
    } else if (rest.starts_with("<!--")) {
      pos_ += 4;
      skipPast("-->", "unterminated comment");
    } else if (rest.starts_with("<![CDATA[")) {
      pos_ += 9;
      skipPast("]]>", "unterminated CDATA section");
    } else if (rest.starts_with("<!")) {
      // Tested after the two longer openers, which also begin with "<!". One of those cut short by
      // the end of the text, such as "<!-", lands here too; no '>' follows it, so `skipDoctype`
      // fails and the scan is repeated with more text.
      pos_ += 2;
      skipDoctype();
    } else if (rest.starts_with("</")) {
      readEndTag();
      return Token::EndTag;
    } else {
      readStartTag();
      return Token::StartTag;
    }
  }
}

void XmlScanner::readEndTag() {
  pos_ += 2;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
  name_ = text_.substr(start, pos_ - start);
  if (name_.empty()) fail(start, "end tag without a name");
  while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
  if (pos_ >= text_.size() || text_[pos_] != '>') fail(pos_, "unterminated end tag");
  ++pos_;
  selfClosing_ = false;
  attributes_.clear();
}

void XmlScanner::readStartTag() {
  ++pos_;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
  name_ = text_.substr(start, pos_ - start);
  if (name_.empty()) fail(start, "tag without a name");
  // Also drops attributes that an attempt broken off by `NeedMore` had already collected.
  attributes_.clear();
  selfClosing_ = false;
  for (;;) {
    const std::size_t beforeSpace = pos_;
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) fail(pos_, "unterminated tag");
    const char c = text_[pos_];
    if (c == '>') {
      ++pos_;
      return;
    }
    if (c == '/') {
      if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '>') fail(pos_, "stray '/' in a tag");
      pos_ += 2;
      selfClosing_ = true;
      return;
    }
    if (pos_ == beforeSpace) fail(pos_, "attributes must be separated by white space");
    const std::size_t nameStart = pos_;
    while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
    if (pos_ == nameStart) fail(pos_, "unexpected character in a tag");
    const std::string_view attrName = text_.substr(nameStart, pos_ - nameStart);
    std::uint64_t nameWord;
    // Loads 8 bytes at once, possibly running past the name, hence the check against the end of
    // the text. The first character must end up in the lowest byte; the mask then clears what is
    // not the name, so a name of 2 bytes keeps the low 16 bits. Length 8 needs no mask, and a
    // shift by 64 would be undefined. Both branches must yield the same word for a name, because
    // `findField` compares it.
    if (nameStart + 8 <= text_.size()) {
      std::memcpy(&nameWord, text_.data() + nameStart, 8);
      if constexpr (std::endian::native == std::endian::big) nameWord = __builtin_bswap64(nameWord);
      if (attrName.size() < 8) nameWord &= (std::uint64_t(1) << (8 * attrName.size())) - 1;
    } else {
      nameWord = NameWord(attrName);
    }
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || text_[pos_] != '=') fail(pos_, "attribute without '='");
    ++pos_;
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
      fail(pos_, "attribute value without quotes");
    }
    const char quote = text_[pos_++];
    bool reference = false;
    const std::size_t endPos = findValueEnd(text_, pos_, quote, reference);
    if (endPos == std::string_view::npos) fail(pos_, "unterminated attribute value");
    if (text_[endPos] == '<') {
      // Either way the tag is refused; the search only picks the message, by whether a closing
      // quote still comes after the '<'.
      if (text_.find(quote, endPos) == std::string_view::npos) {
        fail(pos_, "unterminated attribute value");
      }
      fail(pos_, "'<' in an attribute value");
    }
    attributes_.push_back({attrName, text_.substr(pos_, endPos - pos_), reference, nameWord});
    pos_ = endPos + 1;
  }
}

// Expects the last token to be the start tag of the element to skip. Only depth is counted: in
// <a><b/><c></c></a> it stays 1 at b, rises to 2 at c, falls back to 1 and reaches 0 at the end
// tag of a.
void XmlScanner::SkipElement() {
  if (selfClosing_) return;
  int depth = 1;
  while (depth > 0) {
    switch (Next()) {
      case Token::StartTag:
        if (!selfClosing_) ++depth;
        break;
      case Token::EndTag:
        --depth;
        break;
      case Token::End:
        // `Next` reports `End` only once the text is complete, so this throws the syntax error and
        // not a `NeedMore` that nothing here would catch.
        fail(pos_, "unexpected end of the document");
    }
  }
}

// Adds to `out` without clearing it; on a throw, the part decoded so far stays there. Error
// offsets count from the start of `raw`, not of the file.
void AppendUnescaped(std::string& out, std::string_view raw) {
  std::size_t pos = 0;
  while (pos < raw.size()) {
    const void* amp = std::memchr(raw.data() + pos, '&', raw.size() - pos);
    if (!amp) {
      out.append(raw.substr(pos));
      return;
    }
    const auto ampPos = static_cast<std::size_t>(static_cast<const char*>(amp) - raw.data());
    out.append(raw.substr(pos, ampPos - pos));
    const std::size_t semi = raw.find(';', ampPos);
    // At most 11 characters may stand between '&' and ';', which bounds the digits, leading zeros
    // included.
    if (semi == std::string_view::npos || semi - ampPos > 12) {
      throw XmlSyntaxError{ampPos, "broken entity reference"};
    }
    const std::string_view ref = raw.substr(ampPos + 1, semi - ampPos - 1);
    if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "amp") {
      out += '&';
    } else if (ref == "apos") {
      out += '\'';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) throw XmlSyntaxError{ampPos, "empty character reference"};
      char32_t code = 0;
      for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9') {
          d = unsigned(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
          d = unsigned(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
          d = unsigned(c - 'A' + 10);
        } else {
          throw XmlSyntaxError{ampPos, "bad character reference"};
        }
        code = code * (hex ? 16 : 10) + d;
        // Checked after every digit, so `code` cannot overflow: the largest value let through,
        // times 16 plus 15, still fits in 32 bits.
        if (code > 0x10FFFF) throw XmlSyntaxError{ampPos, "character reference out of range"};
      }
      if (code == 0) throw XmlSyntaxError{ampPos, "character reference to NUL"};
      const int byte = UnicodeToCp1251(code);
      // A character that CP1251 lacks becomes '?' and does not fail the reading.
      out += byte < 0 ? '?' : char(byte);
    } else {
      throw XmlSyntaxError{ampPos, "unknown entity reference"};
    }
    // Goes on behind the ';', so decoded text is not decoded again: "&amp;lt;" gives "&lt;", not
    // "<".
    pos = semi + 1;
  }
}

}  // namespace waybook
