#pragma once
// A datapacket held in memory: the form both file readers produce, the
// writer consumes and the table keeps as its storage.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/datapacket/field_def.h"
#include "database/datapacket/record.h"
#include "memory/huge_page_allocator.h"

namespace waybook {

// Record status bits, as stored in the binary form and in "RowState".
enum RowStatus : std::uint8_t {
  kRowOriginal = 0x01,  // superseded by a later version
  kRowDeleted = 0x02,
  kRowNew = 0x04,
  kRowModified = 0x08,
  kRowUnused = 0x20,
};
// A row is part of the table as the user sees it when none of these are set.
inline constexpr std::uint8_t kRowNotCurrent = kRowOriginal | kRowDeleted | kRowUnused;

// Change log actions.
enum ChangeAction : std::uint32_t {
  kChangeDelete = 2,
  kChangeInsert = 4,
  kChangeModify = 8,
};

struct PacketRow {
  Record record;
  std::uint8_t status = 0;
};
using PacketRows = std::vector<PacketRow, HugePageAllocator<PacketRow>>;

// One entry of the change log: rows are 1-based positions in `rows`;
// `previous` is the row holding the version before a modification, else 0.
struct ChangeEntry {
  std::uint32_t row = 0;
  std::uint32_t previous = 0;
  std::uint32_t action = 0;
};

struct TableParam {
  std::string name;
  std::string value;  // the attribute text, unescaped
};

struct Datapacket {
  std::vector<FieldDef> fields;
  std::optional<std::int64_t> autoIncValue;  // "AUTOINCVALUE"
  std::vector<TableParam> params;            // every other parameter but "CHANGE_LOG", in order
  std::vector<ChangeEntry> changeLog;        // "CHANGE_LOG", in the order the changes were made
  PacketRows rows;                           // storage order; older versions included
  // Holds the bytes of the records read from a file; shared by copies.
  std::shared_ptr<BumpArena> arena;

  BumpArena& Arena() {
    if (!arena) arena = std::make_shared<BumpArena>();
    return *arena;
  }
};

// The order of the current rows once the change log is merged: every record
// stands where its first version stood; records inserted since follow in the
// order they were added. Indices are 0-based positions in `rows`.
std::vector<std::uint32_t> MergedRowOrder(const Datapacket& packet);

}  // namespace waybook
