// The answer to a view as JSON text: the form the page reads, and names
// that can end neither their string nor the script that holds them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "database/spatial/mark_index.h"

namespace waybook {
namespace {

int IconOf(std::string_view picname) { return picname == "ford.bmp" ? 3 : -1; }

TEST(ViewJson, WritesMarksAndClustersInTheFormThePageReads) {
  ViewAnswer answer;
  answer.marks.push_back({7, 12, TMarkShape::msPoint, {{55.75, 37.5}}, "Ford", "ford.bmp"});
  answer.marks.push_back(
      {8, 13, TMarkShape::msPolygon, {{1, 2}, {1.5, 2.25}, {1, 2.5}, {1, 2}}, "Lake", ""});
  answer.marks.push_back({9, 14, TMarkShape::msPolyline, {{0.1, -180.5}, {0, 1e-7}}, "", "x.bmp"});
  answer.clusters.push_back({120, {55.5, 37.25}, 37.0, 55.0, 38.0, 56.0});
  std::string json = "prefix:";
  AppendViewJson(json, answer, IconOf);
  EXPECT_EQ(json,
            "prefix:{\"marks\":["
            "{\"id\":7,\"v\":12,\"k\":\"p\",\"n\":\"Ford\",\"i\":3,\"p\":[[55.75,37.5]]},"
            "{\"id\":8,\"v\":13,\"k\":\"a\",\"n\":\"Lake\",\"p\":[[1,2],[1.5,2.25],[1,2.5],[1,2]]},"
            "{\"id\":9,\"v\":14,\"k\":\"l\",\"n\":\"\",\"p\":[[0.1,-180.5],[0,1e-07]]}],"
            "\"clusters\":[{\"c\":120,\"lat\":55.5,\"lon\":37.25,\"b\":[55,37,56,38]}]}");
}

TEST(ViewJson, AHostileNameStaysText) {
  // Windows-1251: "</script>" and friends, quotes, a line break, a control
  // character and Cyrillic "Жук".
  const std::string name = "</script><b>\"q\" \\ & a\nb\x01 \xC6\xF3\xEA";
  ViewAnswer answer;
  answer.marks.push_back({1, 1, TMarkShape::msPoint, {{0, 0}}, name, ""});
  std::string json;
  AppendViewJson(json, answer, nullptr);
  EXPECT_EQ(json.find_first_of("<>&\n\x01"), std::string::npos) << json;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
  ASSERT_TRUE(document.isObject()) << json;
  const QString read = document.object()["marks"].toArray()[0].toObject()["n"].toString();
  EXPECT_EQ(read, QString::fromUtf8("</script><b>\"q\" \\ & a\nb\x01 Жук"));
}

}  // namespace
}  // namespace waybook
