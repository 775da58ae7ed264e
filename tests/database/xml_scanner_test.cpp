// Attribute values: where they end, what they hold and how a damaged one is
// refused, with the quote, '<' and '&' at every place within and across
// eight-byte words.
#include "database/datapacket/xml_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace waybook {
namespace {

// Each pass makes the values one byte longer, from 0 to 19 leading letters, so their ends meet
// each position of an eight-byte word and go past its border. The other kind of quote inside the
// first value must not end it, and the empty third value still counts as an attribute.
TEST(XmlScanner, AttributeValuesEndAtTheirQuoteWhereverItFalls) {
  for (std::size_t before = 0; before < 20; ++before) {
    for (const char quote : {'"', '\''}) {
      const std::string other(1, quote == '"' ? '\'' : '"');
      const std::string plain = std::string(before, 'v') + other + "x";
      const std::string withAmp = std::string(before, 'v') + "&amp;" + std::string(before, 'w');
      const std::string tag = std::string("<ROW a=") + quote + plain + quote + " b=" + quote +
                              withAmp + quote + " c=" + quote + quote + "/>";
      SCOPED_TRACE(tag);
      XmlScanner scanner(tag);
      ASSERT_EQ(scanner.Next(), XmlScanner::Token::StartTag);
      const auto& attrs = scanner.Attributes();
      ASSERT_EQ(attrs.size(), 3u);
      EXPECT_EQ(attrs[0].rawValue, plain);
      // The raw value keeps the entity as written, so "&amp;" is not yet turned into '&'.
      EXPECT_EQ(attrs[1].rawValue, withAmp);
      EXPECT_EQ(attrs[2].rawValue, "");
      EXPECT_TRUE(scanner.SelfClosing());
    }
  }
}

TEST(XmlScanner, DamagedAttributeValuesAreRefusedWithTheirReason) {
  for (std::size_t before = 0; before < 20; ++before) {
    // The text up to and including the opening quote is eight bytes, which gives offset 8 below
    // for any number of letters.
    const std::string head = "<ROW a=\"" + std::string(before, 'v');
    // When the closing quote is missing, as in the third case, that is the expected reason even
    // though a '<' stands in the text too.
    const std::pair<std::string, std::string> cases[] = {
        {head + "<" + std::string(before, 'w') + "\"/>", "'<' in an attribute value"},
        {head + "&amp;<\"/>", "'<' in an attribute value"},
        {head + "<" + std::string(before, 'w') + "/>", "unterminated attribute value"},
        {head, "unterminated attribute value"},
    };
    for (const auto& [tag, reason] : cases) {
      SCOPED_TRACE(tag);
      XmlScanner scanner(tag);
      try {
        scanner.Next();
        ADD_FAILURE() << "read without error";
      } catch (const XmlSyntaxError& e) {
        EXPECT_EQ(e.reason, reason);
        EXPECT_EQ(e.offset, 8u);  // the start of the value
      }
    }
  }
}

}  // namespace
}  // namespace waybook
