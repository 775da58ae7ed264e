#pragma once
// Which slot holds the mark of an id: an open-addressing hash of 64-bit
// keys to 32-bit slots, 12 bytes a place and at most 7 places in 10 taken,
// without an allocation per entry.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace waybook::spatial {

class IdSlots {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  void Clear();
  // Room for `count` ids without growing.
  void Reserve(std::size_t count);
  // The slot of the id, or kNone.
  std::uint32_t Find(std::int64_t id) const;
  // Gives the id this slot, whether it had one or not.
  void Set(std::int64_t id, std::uint32_t slot);
  void Erase(std::int64_t id);
  std::size_t Size() const { return size_; }
  std::size_t MemoryBytes() const;

 private:
  std::size_t home(std::int64_t id) const;
  void grow(std::size_t capacity);

  std::vector<std::int64_t> keys_;
  std::vector<std::uint32_t> slots_;  // kNone: the place is free
  std::size_t size_ = 0;
  int bits_ = 0;
};

}  // namespace waybook::spatial
