// Huge-page memory: what is written stays through growth, whatever moves.
#include "memory/huge_page_region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "memory/bump_arena.h"
#include "memory/huge_page_allocator.h"

namespace waybook {
namespace {

std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = char('a' + (i * 7 + i / 4096) % 26);
  return text;
}

// Growing remaps the pages to a new place; the bytes must come along, from
// a part of one huge page to many, and the region stays 2 MiB-aligned.
TEST(HugePageBuffer, AppendingThroughManyGrowthsKeepsEveryByte) {
  const std::size_t sizes[] = {1, 4095, 4097, (std::size_t(2) << 20) + 3, std::size_t(9) << 20};
  for (const std::size_t piece : sizes) {
    SCOPED_TRACE(piece);
    HugePageBuffer buffer;
    std::string expected;
    for (int i = 0; i < 5; ++i) {
      const std::string text = pattern(piece + std::size_t(i));
      buffer.Append(text);
      expected += text;
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(buffer.Data()) % HugePageRegion::kHugePageSize,
                0u);
    }
    EXPECT_TRUE(buffer.View() == expected);
  }
}

// A table's rows grow from the heap into mapped pieces and on; every
// element stays, and the mapped pieces start at a huge-page boundary.
TEST(HugePageAllocator, ArraysKeepTheirElementsFromHeapToMappedPieces) {
  struct Row {
    std::uint64_t value;
    std::uint32_t check;
  };
  std::vector<Row, HugePageAllocator<Row>> rows;
  bool sawMapped = false;
  for (std::uint64_t i = 0; i < 300000; ++i) {
    rows.push_back({i * 2654435761u, std::uint32_t(i)});
    if (rows.capacity() * sizeof(Row) >= HugePageAllocator<Row>::kMappedFrom) {
      sawMapped = true;
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(rows.data()) % HugePageRegion::kHugePageSize, 0u);
    }
  }
  EXPECT_TRUE(sawMapped);
  for (std::uint64_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].value, i * 2654435761u);
    ASSERT_EQ(rows[i].check, std::uint32_t(i));
  }
  rows.resize(10);
  rows.shrink_to_fit();  // back to the heap
  EXPECT_EQ(rows[9].check, 9u);
}

TEST(HugePageRegion, ReleasedPagesReadAsZerosAndTheRestStays) {
  const std::string text = pattern(std::size_t(5) << 20);
  HugePageRegion region(text.size());
  std::memcpy(region.Data(), text.data(), text.size());
  const std::string_view view(region.Data(), text.size());
  const std::size_t cut = (std::size_t(3) << 20) + 100;  // inside a page: that page stays
  region.Release(0, cut);
  EXPECT_EQ(view.substr(0, 4096), std::string(4096, '\0'));
  EXPECT_TRUE(view.substr(cut - 100) == std::string_view(text).substr(cut - 100));
}

TEST(HugePageRegion, ASizeTheSystemCannotMapIsRefused) {
  EXPECT_THROW(HugePageRegion(SIZE_MAX - 10), std::bad_alloc);
  HugePageBuffer buffer;
  buffer.Append("kept");
  EXPECT_THROW(buffer.Reserve(SIZE_MAX / 2), std::bad_alloc);
  EXPECT_EQ(buffer.View(), "kept");
}

TEST(BumpArena, BlocksAreAlignedApartAndLastWithTheArena) {
  BumpArena arena;
  std::vector<std::pair<char*, std::size_t>> blocks;
  for (std::size_t i = 0; i < 20000; ++i) {
    const std::size_t size = 1 + (i * 37) % 700 + (i % 5000 == 0 ? (std::size_t(3) << 20) : 0);
    char* block = arena.Allocate(size);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    std::memset(block, int(i % 251), size);
    blocks.emplace_back(block, size);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto [block, size] = blocks[i];
    ASSERT_EQ(block[0], char(i % 251));
    ASSERT_EQ(block[size - 1], char(i % 251)) << "block " << i << " was overwritten";
  }
  EXPECT_GE(arena.Mapped(), arena.Used());
}

// The rows read on another thread come in their own arena, which the
// table's arena takes over: the blocks stay when the other arena goes, and
// both arenas go on handing out blocks apart from them.
TEST(BumpArena, AdoptedBlocksLastWithTheArenaThatTookThem) {
  BumpArena arena;
  std::vector<std::pair<char*, char>> blocks;
  const auto fill = [&](BumpArena& from, std::size_t count, char value) {
    for (std::size_t i = 0; i < count; ++i) {
      char* block = from.Allocate(4000);
      std::memset(block, value, 4000);
      blocks.emplace_back(block, value);
    }
  };
  fill(arena, 700, 'a');  // into a second region
  {
    BumpArena other;
    fill(other, 3000, 'b');
    const std::size_t used = arena.Used() + other.Used();
    arena.Adopt(other);
    EXPECT_EQ(arena.Used(), used);
    EXPECT_EQ(other.Used(), 0u);
    fill(other, 10, 'c');
  }
  fill(arena, 3000, 'd');
  BumpArena empty;
  empty.Adopt(arena);
  fill(empty, 10, 'e');
  for (const auto& [block, value] : blocks) {
    if (value == 'c') continue;  // gone with the other arena
    ASSERT_EQ(block[0], value);
    ASSERT_EQ(block[3999], value);
  }
}

}  // namespace
}  // namespace waybook
