// A large table's XML text formatted on two threads: the same bytes as on
// one, handed to the sink in order on the calling thread, and a sink that
// fails stops the other thread too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <thread>

#include "database/datapacket/datapacket_xml.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "table_builders.h"

namespace waybook {
namespace {

constexpr std::size_t kRows = 3000;

// The threads of this process, as the system lists them.
std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// A thread that has been joined may still be listed for a moment.
bool threadsBackTo(std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (threadCount() > count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A marks table of a few thousand rows of a few kinds (special bytes,
// nulls, several points), with pending edits, insertions and deletions
// spread through it: both modes have rows of their own and the merged
// order is not the stored one.
class XmlWriteThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigureCategoriesTable(cats_);
    ConfigureMarksTable(marks_, cats_);
    cats_.Open(test::CategoriesPacket({{1, "A"}, {2, "B"}}, 3));
    const std::string points[] = {
        test::PointRecord(37.617, 55.75),
        test::PointList({{30.1, 59.9}, {30.25, 59.875}, {1.0 / 3.0, 2e-7}}),
        test::PointList({{-122.4194, 37.7749}, {151.2093, -33.8688}, {0, 0}, {-0.0, 1e20}}),
    };
    std::vector<test::MarkRow> rows;
    for (std::size_t i = 0; i < kRows; ++i) {
      const int id = int(i) + 1;
      switch (i % 3) {
        case 0:
          rows.push_back({id, "\xCA\xE0\xF4\xE5 <&> \"" + std::to_string(i) + "\"", 1, 5,
                          std::string("line1\r\nline2\t'x'\\"), std::string("pin.png"), points[0]});
          break;
        case 1:
          rows.push_back({id, "Park", 2, 0, std::nullopt, std::nullopt, points[1]});
          break;
        default:
          rows.push_back(
              {id, std::string(200, 'w'), 1, -3, std::string(), std::nullopt, points[2]});
      }
    }
    marks_.Open(test::MarksPacket(rows, int(kRows) + 1));
    // Master and detail: the marks of the first category are presented.
    const int presented = marks_.RecordCount();
    ASSERT_GT(presented, 1000);
    for (const int at : {1, 333, 700, presented - 1}) {
      marks_.SetRecNo(at);
      marks_.Edit();
      marks_.SetAsString(marks_.Field("name"), "edited " + std::to_string(at));
      marks_.Post();
    }
    for (const int at : {10, presented / 2}) {
      marks_.SetRecNo(at);
      marks_.Delete();
    }
    marks_.Insert();
    marks_.SetAsString(marks_.Field("name"), "new");
    marks_.SetBytes(marks_.Field("lonlatarr"), test::PointRecord(1, 1));
    marks_.Post();
    ASSERT_GT(marks_.ChangeCount(), 0);
  }

  DataTable cats_{"CDCats"};
  DataTable marks_{"CDMarks"};
};

TEST_F(XmlWriteThreads, GiveTheBytesOfOneThreadInOrderOnTheCallingThread) {
  const std::size_t before = threadCount();
  const auto caller = std::this_thread::get_id();
  const bool twoCores = std::thread::hardware_concurrency() > 1;
  if (!twoCores) std::puts("note: one processor; the rows are written on one thread");
  for (const XmlWriteMode mode : {XmlWriteMode::WithChanges, XmlWriteMode::Merged}) {
    std::string expected;
    AppendXmlDatapacket(expected, marks_.Packet(), mode);
    ASSERT_GT(expected.size(), 500'000u);
    // Pieces of one row (asked for as none or one byte), of a few rows and of
    // many; on one thread, in pieces of none and of a few rows.
    for (const auto& [parallelFrom, piece] : {std::pair<std::size_t, std::size_t>{0, 0},
                                              {0, 1},
                                              {0, 4096},
                                              {0, 100'000},
                                              {std::numeric_limits<std::size_t>::max(), 0},
                                              {std::numeric_limits<std::size_t>::max(), 4096}}) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", piece " << piece);
      std::string written;
      std::size_t pieces = 0, largest = 0, threadsSeen = 0;
      bool elsewhere = false;
      WriteXmlDatapacket(
          marks_.Packet(), mode,
          [&](std::string_view text) {
            written += text;
            ++pieces;
            largest = std::max(largest, text.size());
            threadsSeen = std::max(threadsSeen, threadCount());
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
          },
          parallelFrom, piece);
      ASSERT_EQ(written, expected);
      EXPECT_FALSE(elsewhere);
      // Handed on as it is made, never held whole.
      EXPECT_LT(largest, expected.size() / 4);
      if (parallelFrom == 0 && twoCores) {
        EXPECT_GT(threadsSeen, before);
      } else {
        EXPECT_EQ(threadsSeen, before);
      }
      EXPECT_TRUE(threadsBackTo(before));
    }
  }
}

TEST_F(XmlWriteThreads, ASinkThatFailsStopsBothThreadsAndItsErrorComesOut) {
  const std::size_t before = threadCount();
  // The first piece (before any other thread), one of the first chunks, and late.
  for (const std::size_t failAt : {1u, 3u, 200u}) {
    SCOPED_TRACE(failAt);
    std::size_t calls = 0;
    try {
      WriteXmlDatapacket(
          marks_.Packet(), XmlWriteMode::Merged,
          [&](std::string_view) {
            if (++calls == failAt) throw std::runtime_error("disk full");
          },
          0, 2048);
      ADD_FAILURE() << "the sink's failure did not come out";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "disk full");
    }
    EXPECT_EQ(calls, failAt);
    EXPECT_TRUE(threadsBackTo(before));
  }
}

}  // namespace
}  // namespace waybook
