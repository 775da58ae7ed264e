// The text the map page is given: numbers that read back to the same double
// whatever the locale, and texts that arrive as they were.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "ui/map/map_script.h"

namespace waybook {
namespace {

// Two table-driven tests pass values to JsNumber and JsString and read the results back with a
// separate parser, strtod for the numbers and QJsonDocument for the texts. Numbers are also
// compared with an exact spelling, while texts are searched for sequences that must not occur in
// them.
TEST(MapScript, NumbersAreShortestRoundTripWithADot) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.5, "-0.5"},
      {55.755814, "55.755814"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-179.99999999999997, "-179.99999999999997"},
      {1e-300, "1e-300"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::infinity(), "NaN"},
      {std::nan(""), "NaN"},
  };
  for (const Case& c : cases) {
    const QString text = JsNumber(c.value);
    EXPECT_EQ(text, c.text);
    // Infinity becomes the text NaN and so cannot read back as itself, and a NaN equals nothing,
    // not even another NaN; for both the spelling alone is checked.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(std::strtod(text.toLatin1().constData(), nullptr), c.value) << c.text;
    }
  }
}

TEST(MapScript, TextsAreStringLiteralsThatReadBackUnchanged) {
  const QString texts[] = {
      QString(),
      QStringLiteral("TMarker"),
      QString::fromUtf8("\"Ключ\" \\ родник"),
      QStringLiteral("</script><script>alert(1)</script>"),
      QStringLiteral("line\r\nbreak\ttab\x01"),
      QString(QChar(0x2028)) + QChar(0x2029) + QStringLiteral("'single'"),
  };
  for (const QString& text : texts) {
    const QString literal = JsString(text);
    EXPECT_FALSE(literal.contains(QStringLiteral("</"))) << literal.toStdString();
    EXPECT_FALSE(literal.contains(QChar(0x2028)));
    QJsonParseError error{};
    // The brackets make the literal the one element of an array, a top level that fromJson
    // accepts.
    const QJsonDocument read = QJsonDocument::fromJson(("[" + literal + "]").toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << literal.toStdString();
    EXPECT_EQ(read.array().at(0).toString(), text);
  }
}

}  // namespace
}  // namespace waybook
