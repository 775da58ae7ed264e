#pragma once
// How much a parsed XML document would hold, counted before it is parsed.
// A document tree costs far more memory than the bytes it is read from (tens
// of bytes for each "<a/>" of four), so a small compressed file can ask for
// gigabytes; the readers count the pieces first and refuse a document that
// holds more than any set of marks needs.

#include <cstddef>
#include <string_view>

namespace waybook {

// The pieces of a document that the parser keeps, as counted by
// CountXmlPieces: elements (and instructions, CDATA sections and the
// document type), texts between tags, and attributes. Counted as the parser
// reads the markup (comments are passed over, quoted attribute values and
// the document type's internal subset are skipped whole); where the count
// and the parser could differ, the count is the larger.
struct XmlPieces {
  std::size_t nodes = 0;
  std::size_t attributes = 0;
  // What the tree would roughly take in memory, in bytes.
  std::size_t TreeBytes() const;
};

// `blankTexts`: white space alone between tags is kept as a text.
XmlPieces CountXmlPieces(std::string_view bytes, bool blankTexts);

// The most a document may hold for an import to read it: a tree of about
// 320 MB. A file of 300,000 placemarks or waypoints holds a few million
// pieces.
inline constexpr std::size_t kMaxXmlTreeBytes = std::size_t(320) << 20;

}  // namespace waybook
