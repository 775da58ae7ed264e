// The natural order of names: numbers by value, letters without regard to
// case, "ё" as "е"; the collation keys of the index agree with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/datapacket/cp1251.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "database/table/name_collation.h"
#include "table_builders.h"

namespace waybook {
namespace {

// Names in their order, written in UTF-8.
const char* const kOrdered[] = {
    "",         "0",          "00",        "1",         "01",       "2",         "9",
    "10",       "010",        "99",        "100",       "a",        "a1",        "A2",
    "a2b",      "a10",        "b",         "Болота",    "Болота 2", "болота 10", "Болота 100",
    "Ёлка 3",   "елка 20",    "Ель",       "Ель 2",     "Точка",    "Точка 2",   "точка 02",
    "Точка 10", "Точка 10.5", "Точка 10a", "Точка 10б", "Точка 11", "Я",
};

// The comparisons work on Windows-1251 bytes, while the literals here are UTF-8.
std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

// Checks every ordered pair, each name against itself included, so a comparison that is right one
// way round only, or not transitive, fails. Entries of kOrdered must be distinct, since equality
// is expected only where i equals j.
TEST(NameCollation, NamesComeInTheirNaturalOrder) {
  const std::size_t n = std::size(kOrdered);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      const int c = CompareNames(Cp(kOrdered[i]), Cp(kOrdered[j]));
      EXPECT_EQ(c < 0 ? -1 : (c > 0 ? 1 : 0), expected)
          << "\"" << kOrdered[i] << "\" against \"" << kOrdered[j] << "\"";
    }
  }
}

// Leading zeros still count when case is ignored: "Точка 2" and "Точка 02" have the same number
// but are not equal.
TEST(NameCollation, CaseAndYoAloneDoNotMakeNamesDifferent) {
  const struct {
    const char* a;
    const char* b;
    bool sameIgnoringCase;
  } cases[] = {
      {"Ёлка", "елка", true},         {"ЁЛКА", "ёлка", true}, {"Точка 2", "ТОЧКА 2", true},
      {"Точка 2", "Точка 02", false}, {"a1b", "A1B", true},   {"Ёж", "Жук", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(CompareNamesIgnoringCase(Cp(c.a), Cp(c.b)) == 0, c.sameIgnoringCase);
    // The whole order still tells them apart, the same way both ways round.
    EXPECT_NE(CompareNames(Cp(c.a), Cp(c.b)), 0);
    // Asks for exact negatives, not just opposite signs.
    EXPECT_EQ(CompareNames(Cp(c.a), Cp(c.b)), -CompareNames(Cp(c.b), Cp(c.a)));
  }
  // File names keep "ё" apart from "е" and digits as they are.
  EXPECT_NE(CompareTextIgnoringCase(Cp("Ёж"), Cp("Еж")), 0);
  EXPECT_EQ(CompareTextIgnoringCase(Cp("ЁЖ.png"), Cp("ёж.PNG")), 0);
  // Plain text order goes by character, so "a10" precedes "a2" because '1' is below '2'.
  EXPECT_LT(CompareTextIgnoringCase("a10", "a2"), 0);
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares names through their keys alone, byte by byte as unsigned values. The first key is also
// checked to hold no zero byte.
int CompareKeys(std::string_view a, std::string_view b) {
  std::string x, y;
  AppendNameCollationKey(a, x);
  AppendNameCollationKey(b, y);
  EXPECT_EQ(x.find('\0'), std::string::npos);
  return Sign(x.compare(y));
}

TEST(NameCollation, CollationKeysCompareAsTheNames) {
  // Random names over an alphabet where numbers, zeros, case and "ё" meet,
  // numbers longer than a key byte can count among them.
  const std::string alphabet = Cp("0019aAzZ eЕёЁ.-");
  unsigned seed = 7;
  // Unsigned arithmetic wraps by definition. The low eight bits are dropped because they repeat
  // quickly in such a generator. From seed 7 the first draw is 27733, so the first name gets 27733
  // % 9 = 4 rounds.
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  const auto name = [&] {
    std::string s;
    const unsigned length = next() % 9;
    for (unsigned i = 0; i < length; ++i) {
      // About one round in ten puts 30 to 39 equal digits before its letter, too long for a
      // built-in integer; a run of '0' gives a long row of leading zeros.
      if (next() % 10 == 0) s += std::string(30 + next() % 10, char('0' + next() % 10));
      s += alphabet[next() % alphabet.size()];
    }
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    // Every fifth pair makes the first name a prefix of the second, or equal to it when the added
    // part is empty.
    const std::string a = name(), b = i % 5 == 0 ? a + name() : name();
    // Keys ignore case and "ё", so they are held against the comparison that does too.
    ASSERT_EQ(CompareKeys(a, b), Sign(CompareNamesIgnoringCase(a, b))) << a << " / " << b;
    unsigned char head[7];
    // The bounded form must give the first 7 bytes of the whole key, or all of it when shorter.
    const std::size_t n = NameCollationKey(a, head, sizeof head);
    std::string whole;
    AppendNameCollationKey(a, whole);
    ASSERT_EQ(std::string_view(reinterpret_cast<char*>(head), n),
              std::string_view(whole).substr(0, sizeof head));
  }
}

TEST(NameCollation, TheMarksGridShowsNamesInTheirNaturalOrder) {
  DataTable cats("Categories"), marks("Marks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.Open(test::CategoriesPacket({{1, "Cat"}}, 2));
  std::vector<test::MarkRow> rows;
  const std::size_t n = std::size(kOrdered);
  ASSERT_NE(n % 7, 0u) << "the shuffle below must visit every name";
  for (std::size_t i = 0; i < n; ++i) {
    // Since 7 is prime and does not divide n, the products modulo n hit each index once: 0, 7, 14,
    // 21, 28, then 35 % 34 = 1.
    const std::size_t shuffled = (i * 7) % n;
    rows.push_back({int(10 + i), Cp(kOrdered[shuffled]), 1, 0});
  }
  marks.Open(test::MarksPacket(rows, int(10 + n)));
  std::vector<std::string> shown;
  for (int i = 0; i < marks.RecordCount(); ++i) {
    shown.push_back(Cp1251ToUtf8(marks.PresentedRecord(i).Raw(marks.Field("name"))));
  }
  EXPECT_EQ(shown, std::vector<std::string>(std::begin(kOrdered), std::end(kOrdered)));
}

}  // namespace
}  // namespace waybook
