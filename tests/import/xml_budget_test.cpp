// Counting what a parsed document would hold before it is parsed: the count
// must never fall short of what the parser builds, whatever markup hides
// elements in quotes, comments or a document type.

#include "import/xml_budget.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

namespace waybook {
namespace {

// What pugixml builds with the options of the readers.
XmlPieces Parsed(std::string text, bool blankTexts) {
  pugi::xml_document doc;
  const unsigned options =
      pugi::parse_default | pugi::parse_doctype | (blankTexts ? pugi::parse_ws_pcdata : 0u);
  if (!doc.load_buffer_inplace(text.data(), text.size(), options)) return {};
  XmlPieces pieces;
  struct Counter : pugi::xml_tree_walker {
    XmlPieces& pieces;
    explicit Counter(XmlPieces& p) : pieces(p) {}
    bool for_each(pugi::xml_node& node) override {
      ++pieces.nodes;
      for (auto attribute = node.first_attribute(); attribute;
           attribute = attribute.next_attribute()) {
        ++pieces.attributes;
      }
      return true;
    }
  } counter(pieces);
  doc.traverse(counter);
  return pieces;
}

TEST(XmlBudget, TheCountIsWhatTheParserBuildsAndNeverLess) {
  const struct {
    const char* what;
    std::string text;
    std::size_t nodes, attributes;  // as counted
  } cases[] = {
      {"elements and texts", "<kml><a>x</a><b/>\n  <c>y<d/>z</c></kml>", 8, 0},
      {"declaration and attributes", "<?xml version=\"1.0\"?><a b='1' c=\"2\"><d e='x'/></a>", 3,
       3},
      {"a '>' and quotes inside attribute values", "<a b='>' c=\"'\" d='\"'><e f='<x/>'/></a>", 2,
       4},
      {"comments hide nothing and count nothing", "<a><!-- <b/> ' \" --><c/></a>", 2, 0},
      {"CDATA is one piece", "<a><![CDATA[<b/><c d='1'/>]]></a>", 2, 0},
      {"a document type with an internal subset",
       "<!DOCTYPE a [<!ENTITY e \"<b/>]>\"> <!-- ] --> ]><a><c/></a>", 3, 0},
      {"end tags are not counted", "<a></a><b></b>", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const XmlPieces counted = CountXmlPieces(c.text, false);
    EXPECT_EQ(counted.nodes, c.nodes);
    EXPECT_EQ(counted.attributes, c.attributes);
    const XmlPieces parsed = Parsed(c.text, false);
    EXPECT_GE(counted.nodes, parsed.nodes);
    EXPECT_GE(counted.attributes, parsed.attributes);
  }
  // Blank texts between elements count when they are kept.
  EXPECT_EQ(CountXmlPieces("<a> <b/> </a>", false).nodes, 2u);
  EXPECT_EQ(CountXmlPieces("<a> <b/> </a>", true).nodes, 4u);
  EXPECT_EQ(Parsed("<a> <b/> </a>", true).nodes, 4u);
  EXPECT_EQ(CountXmlPieces("<a/>", false).TreeBytes(), 64u);
}

}  // namespace
}  // namespace waybook
