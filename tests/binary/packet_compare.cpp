/*
 * Compares two datapackets part by part and reports differences as GoogleTest failures. Each
 * list's size is asserted before its elements are visited, so the indexes stay in range and a
 * wrong size ends the comparison. Values are compared through ValueText, that is, as the text the
 * XML form would show.
 */
#include "packet_compare.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "database/datapacket/value_text.h"

namespace waybook::test {

// Null and an empty string both give "", so a caller that must tell them apart has to ask IsNull
// as well.
std::string ValueText(const FieldDef& def, const Record& record, std::size_t field) {
  if (record.IsNull(field)) return "";
  switch (def.kind) {
    case FieldKind::Integer:
      return std::to_string(record.Int(field));
    case FieldKind::Boolean:
      return record.Bool(field) ? "TRUE" : "FALSE";
    case FieldKind::Float:
      return FormatFloat(record.Float(field));
    case FieldKind::Bytes: {
      std::string out;
      AppendBase64(out, record.Raw(field));
      return out;
    }
    // Both text kinds leave the switch and return the stored bytes unchanged, without recoding or
    // escaping.
    case FieldKind::Text:
    case FieldKind::Verbatim:
      break;
  }
  return std::string(record.Raw(field));
}

// A failed ASSERT returns from this function only; the calling test goes on.
void ExpectSamePacket(const Datapacket& expected, const Datapacket& actual,
                      CompareOptions options) {
  ASSERT_EQ(expected.fields.size(), actual.fields.size());
  for (std::size_t f = 0; f < expected.fields.size(); ++f) {
    const FieldDef& e = expected.fields[f];
    const FieldDef& a = actual.fields[f];
    SCOPED_TRACE("field " + e.name);
    if (options.compareNames) {
      EXPECT_EQ(e.name, a.name);
    }
    EXPECT_EQ(e.attrName, a.attrName);
    EXPECT_EQ(e.fieldType, a.fieldType);
    EXPECT_EQ(e.subType, a.subType);
    EXPECT_EQ(e.width, a.width);
    EXPECT_EQ(e.readOnly, a.readOnly);
    EXPECT_EQ(e.required, a.required);
    EXPECT_EQ(e.hidden, a.hidden);
    EXPECT_EQ(e.linkField, a.linkField);
    EXPECT_EQ(e.kind, a.kind);
    // Copies, because sorting must not touch the caller's packets.
    auto ea = e.xmlAttributes, aa = a.xmlAttributes;
    if (!options.compareAttributeOrder) {
      std::sort(ea.begin(), ea.end());
      std::sort(aa.begin(), aa.end());
    }
    // With names ignored the attribute lists are not compared at all, so compareAttributeOrder
    // then has no effect.
    if (options.compareNames) {
      EXPECT_EQ(ea, aa);
    }
  }
  EXPECT_EQ(expected.autoIncValue, actual.autoIncValue);
  ASSERT_EQ(expected.params.size(), actual.params.size());
  for (std::size_t i = 0; i < expected.params.size(); ++i) {
    EXPECT_EQ(expected.params[i].name, actual.params[i].name);
    EXPECT_EQ(expected.params[i].value, actual.params[i].value);
  }
  ASSERT_EQ(expected.changeLog.size(), actual.changeLog.size());
  for (std::size_t i = 0; i < expected.changeLog.size(); ++i) {
    EXPECT_EQ(expected.changeLog[i].row, actual.changeLog[i].row) << "change " << i;
    EXPECT_EQ(expected.changeLog[i].previous, actual.changeLog[i].previous) << "change " << i;
    EXPECT_EQ(expected.changeLog[i].action, actual.changeLog[i].action) << "change " << i;
  }
  ASSERT_EQ(expected.rows.size(), actual.rows.size());
  for (std::size_t r = 0; r < expected.rows.size(); ++r) {
    const PacketRow& e = expected.rows[r];
    const PacketRow& a = actual.rows[r];
    EXPECT_EQ(e.status, a.status) << "row " << r + 1;
    for (std::size_t f = 0; f < expected.fields.size(); ++f) {
      // Checked apart from the text, which is "" on both sides when one value is null and the
      // other empty.
      EXPECT_EQ(e.record.IsNull(f), a.record.IsNull(f))
          << "row " << r + 1 << " field " << expected.fields[f].name;
      // Each side is formatted by its own definition; row numbers in messages count from 1, like
      // those in the change log.
      EXPECT_EQ(ValueText(expected.fields[f], e.record, f),
                ValueText(actual.fields[f], a.record, f))
          << "row " << r + 1 << " field " << expected.fields[f].name;
    }
  }
}

}  // namespace waybook::test
