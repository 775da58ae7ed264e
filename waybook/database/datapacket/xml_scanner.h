#pragma once
// A small pull scanner for the datapacket XML: element tags and their raw
// attributes. It skips declarations, processing instructions, comments,
// document type declarations, CDATA and character data, and never copies
// the document.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace waybook {

struct XmlAttribute {
  std::string_view name;
  std::string_view rawValue;   // as written, references not yet resolved
  bool hasReference = false;   // rawValue holds a '&'
  std::uint64_t nameWord = 0;  // the first 8 bytes of the name, the first lowest
};

// The first 8 bytes of a name as XmlAttribute::nameWord holds them.
inline std::uint64_t NameWord(std::string_view name) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < name.size() && i < 8; ++i) {
    word |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
  }
  return word;
}

// Thrown for text that is not well-formed where the scanner looks.
struct XmlSyntaxError {
  std::size_t offset;
  std::string reason;
};

class XmlScanner {
 public:
  enum class Token { StartTag, EndTag, End };

  explicit XmlScanner(std::string_view text) : text_(text) {}
  // A scanner over text that arrives in parts: `more` is asked for the text
  // read so far when a tag or the search for one reaches its end, and gives
  // it (from the same beginning, possibly at a new place) with more bytes,
  // or with no more at the end of the text. The text begins `base` bytes
  // into the document and is scanned from `start` in it; offsets count from
  // the beginning of the document.
  XmlScanner(std::string_view text, std::function<std::string_view()> more, std::size_t base = 0,
             std::size_t start = 0)
      : text_(text), pos_(start), more_(std::move(more)), complete_(!more_), base_(base) {}

  // Moves to the next start or end tag. A self-closing tag gives a StartTag
  // with SelfClosing() true and no EndTag.
  Token Next();

  std::string_view Name() const { return name_; }
  bool SelfClosing() const { return selfClosing_; }
  const std::vector<XmlAttribute>& Attributes() const { return attributes_; }
  std::size_t Offset() const { return base_ + tagOffset_; }

  // Skips the content of the element whose StartTag was just read.
  void SkipElement();

 private:
  // Thrown where the text ends before the scanner is done, while more of
  // it may come.
  struct NeedMore {};

  Token next();
  [[noreturn]] void fail(std::size_t at, const char* reason) const;
  void skipPast(std::string_view terminator, const char* what);
  void skipDoctype();
  void readStartTag();
  void readEndTag();

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t tagOffset_ = 0;
  std::string_view name_;
  bool selfClosing_ = false;
  std::vector<XmlAttribute> attributes_;
  std::function<std::string_view()> more_;
  bool complete_ = true;
  std::size_t base_ = 0;
};

// Appends an attribute value with its entity and character references
// resolved. Character references name Unicode code points; they are written
// in Windows-1251, '?' for a character the code page lacks.
// Throws XmlSyntaxError (offset relative to the value) on a broken reference.
void AppendUnescaped(std::string& out, std::string_view raw);

}  // namespace waybook
