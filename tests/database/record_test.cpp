// Packed records: every value reads back as it was set, whichever offset
// width the size of the values gives, built on its own or in an arena.
#include "database/datapacket/record.h"

#include <gtest/gtest.h>

#include <string>

#include "database/datapacket/error.h"

namespace waybook {
namespace {

TEST(Record, ValuesReadBackOnBothSidesOfTheNarrowOffsetLimit) {
  // Text sizes around where the values stop fitting two-byte offsets: the
  // other values take 8 + 8 + 1 bytes.
  const std::size_t sizes[] = {0, 1, 65535 - 17, 65536 - 17, 65537 - 17, 300000};
  BumpArena arena;
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = char('A' + i % 53);
    RecordBuilder builder(6);
    builder.SetInt(0, -1234567890123);
    builder.SetNull(1);
    builder.SetRaw(2, text);
    builder.SetFloat(3, 62.309901);
    builder.SetBool(4, true);
    builder.SetRaw(5, "");  // empty, not null
    const Record own = builder.Build();
    const Record inArena = builder.BuildIn(arena);
    EXPECT_TRUE(own == inArena);
    for (const Record* r : {&own, &inArena}) {
      ASSERT_EQ(r->FieldCount(), 6u);
      EXPECT_EQ(r->Int(0), -1234567890123);
      EXPECT_TRUE(r->IsNull(1));
      EXPECT_TRUE(r->Raw(1).empty());
      EXPECT_FALSE(r->IsNull(2));
      EXPECT_TRUE(r->Raw(2) == text);
      EXPECT_EQ(r->Float(3), 62.309901);
      EXPECT_TRUE(r->Bool(4));
      EXPECT_FALSE(r->IsNull(5));
      EXPECT_TRUE(r->Raw(5).empty());
    }
    RecordBuilder again;
    again.Load(own);
    EXPECT_TRUE(again.Build() == own);
  }
}

TEST(Record, FieldCountsBeyondThePackedLimitAreRefused) {
  RecordBuilder wide(40000);
  EXPECT_THROW(wide.Build(), Error);
  RecordBuilder widest(32767);
  widest.SetInt(32766, 7);
  const Record r = widest.Build();
  EXPECT_EQ(r.FieldCount(), 32767u);
  EXPECT_EQ(r.Int(32766), 7);
  EXPECT_TRUE(r.IsNull(0));
}

}  // namespace
}  // namespace waybook
