#include "import/xml_budget.h"

#include <algorithm>

namespace waybook {
namespace {

// What the parser takes for one node and one attribute (pointers of a
// 64-bit build, with its page overhead).
constexpr std::size_t kNodeBytes = 64;
constexpr std::size_t kAttributeBytes = 40;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The position after `end` found from `from`, or the end of the text.
std::size_t after(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t at = text.find(end, from);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

// The position after the closing quote of a value opened at `at`.
std::size_t afterQuoted(std::string_view text, std::size_t at) {
  const std::size_t end = text.find(text[at], at + 1);
  return end == std::string_view::npos ? text.size() : end + 1;
}

// The position after a document type declaration starting at `at`: quoted
// texts, comments and instructions in it are skipped, brackets nest.
std::size_t afterDoctype(std::string_view text, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at + 2; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = afterQuoted(text, i);
    } else if (text.substr(i).starts_with("<!--")) {
      i = after(text, i + 4, "-->");
    } else if (text.substr(i).starts_with("<?")) {
      i = after(text, i + 2, "?>");
    } else {
      if (c == '[') ++depth;
      if (c == ']') --depth;
      if (c == '>' && depth <= 0) return i + 1;
      ++i;
    }
  }
  return text.size();
}

}  // namespace

std::size_t XmlPieces::TreeBytes() const {
  return nodes * kNodeBytes + attributes * kAttributeBytes;
}

XmlPieces CountXmlPieces(std::string_view text, bool blankTexts) {
  XmlPieces pieces;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t tag = std::min(text.find('<', i), text.size());
    const std::string_view between = text.substr(i, tag - i);
    if (!between.empty() && (blankTexts || !std::all_of(between.begin(), between.end(), isBlank))) {
      ++pieces.nodes;
    }
    if (tag == text.size()) break;
    const std::string_view rest = text.substr(tag);
    if (rest.starts_with("<!--")) {
      i = after(text, tag + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      ++pieces.nodes;
      i = after(text, tag + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      ++pieces.nodes;
      i = after(text, tag + 2, "?>");
    } else if (rest.starts_with("<!")) {
      ++pieces.nodes;
      i = afterDoctype(text, tag);
    } else if (rest.starts_with("</")) {
      i = after(text, tag + 2, ">");
    } else {
      ++pieces.nodes;
      std::size_t j = tag + 1;
      while (j < text.size() && text[j] != '>') {
        if (text[j] == '"' || text[j] == '\'') {
          j = afterQuoted(text, j);
          continue;
        }
        pieces.attributes += text[j] == '=';
        ++j;
      }
      i = std::min(j + 1, text.size());
    }
  }
  return pieces;
}

}  // namespace waybook
