#pragma once
// One record of a table, packed into a single allocation.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/bump_arena.h"

namespace waybook {

// Values are held by field position. Integers and floats take 8 bytes,
// booleans 1 byte, texts and bytes their own length. Layout of the bytes:
// u16 field count, the null bitmap, the offsets of every value and the end
// (relative to the payload; u16 when the payload is under 64 KiB, as nearly
// every record's is, else u32), then the payload.
//
// The bytes are either the record's own or lie in an arena that outlives
// the record (the records a file was read into). Copying a record copies
// its own bytes and shares arena bytes.
class Record {
 public:
  Record() = default;
  Record(const Record& other) { *this = other; }
  Record& operator=(const Record& other);
  Record(Record&& other) noexcept { *this = std::move(other); }
  Record& operator=(Record&& other) noexcept;

  size_t FieldCount() const { return size_ == 0 ? 0 : readU16(0) & kFieldCountMask; }
  bool IsNull(size_t field) const {
    return (static_cast<unsigned char>(data_[2 + field / 8]) >> (field % 8)) & 1;
  }
  std::string_view Raw(size_t field) const {
    const std::uint16_t head = readU16(0);
    const size_t n = head & kFieldCountMask;
    const size_t offsets = 2 + (n + 7) / 8;
    if (head & kNarrowOffsets) {
      const size_t payload = offsets + 2 * (n + 1);
      const std::uint16_t begin = readU16(offsets + 2 * field);
      const std::uint16_t end = readU16(offsets + 2 * field + 2);
      return std::string_view(data_ + payload + begin, size_t(end - begin));
    }
    const size_t payload = offsets + 4 * (n + 1);
    const std::uint32_t begin = readU32(offsets + 4 * field);
    const std::uint32_t end = readU32(offsets + 4 * field + 4);
    return std::string_view(data_ + payload + begin, end - begin);
  }
  std::int64_t Int(size_t field) const { return decode<std::int64_t>(field); }
  double Float(size_t field) const { return decode<double>(field); }
  bool Bool(size_t field) const {
    const auto raw = Raw(field);
    return !raw.empty() && raw[0] != 0;
  }

  bool operator==(const Record& other) const { return Bytes() == other.Bytes(); }
  // A copy that holds its own bytes, for keeping beyond the arena's life.
  Record OwnedCopy() const;
  // Asks for the record's memory ahead of a read that will need it.
  void Prefetch() const {
    if (size_ != 0) __builtin_prefetch(data_);
  }
  size_t ByteSize() const { return size_; }
  std::string_view Bytes() const { return {data_, size_}; }
  // A record holding its own copy of bytes that Bytes() gave; none when
  // they are not a whole, consistent record (a damaged file).
  static std::optional<Record> FromBytes(std::string_view bytes);

 private:
  friend class RecordBuilder;

  // The first two bytes: the field count, and whether the field offsets
  // take two bytes each (values of less than 64 KiB together) or four.
  static constexpr std::uint16_t kNarrowOffsets = 0x8000;
  static constexpr std::uint16_t kFieldCountMask = 0x7FFF;

  std::uint16_t readU16(size_t pos) const {
    std::uint16_t v;
    std::memcpy(&v, data_ + pos, sizeof v);
    return v;
  }
  std::uint32_t readU32(size_t pos) const {
    std::uint32_t v;
    std::memcpy(&v, data_ + pos, sizeof v);
    return v;
  }
  template <typename T>
  T decode(size_t field) const {
    const auto raw = Raw(field);
    T v{};
    if (raw.size() == sizeof v) std::memcpy(&v, raw.data(), sizeof v);
    return v;
  }

  const char* data_ = nullptr;
  size_t size_ = 0;
  std::unique_ptr<char[]> own_;  // the bytes, when they are the record's own
};

// Collects the values of one record and packs them. Reusable: Reset keeps
// the buffers' capacity, so reading a file allocates little per row.
class RecordBuilder {
 public:
  explicit RecordBuilder(size_t fieldCount = 0) : slots_(fieldCount) {}

  size_t FieldCount() const { return slots_.size(); }
  void Resize(size_t fieldCount);
  void Reset();
  void Load(const Record& record);
  // A record holding its own bytes.
  Record Build() const;
  // A record whose bytes lie in the arena.
  Record BuildIn(BumpArena& arena) const;

  bool IsNull(size_t field) const { return slots_[field].null; }
  std::string_view Raw(size_t field) const { return slots_[field].bytes; }
  std::int64_t Int(size_t field) const;
  double Float(size_t field) const;
  bool Bool(size_t field) const { return !slots_[field].bytes.empty() && slots_[field].bytes[0]; }

  void SetNull(size_t field);
  void SetInt(size_t field, std::int64_t value);
  void SetFloat(size_t field, double value);
  void SetBool(size_t field, bool value);
  void SetRaw(size_t field, std::string_view bytes);
  // Marks the field non-null and gives its emptied buffer to fill in place.
  std::string& RawBuffer(size_t field);

 private:
  size_t payloadSize() const;
  size_t packedSize() const;
  static size_t offsetWidth(size_t payload);
  void packInto(char* out) const;

  struct Slot {
    bool null = true;
    std::string bytes;
  };
  std::vector<Slot> slots_;
};

}  // namespace waybook
