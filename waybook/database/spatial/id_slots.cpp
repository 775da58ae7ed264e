#include "database/spatial/id_slots.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace waybook::spatial {

void IdSlots::Clear() {
  keys_.clear();
  slots_.clear();
  size_ = 0;
  bits_ = 0;
}

// Ids below the capacity stand at their own place, so that the ids of a
// table, nearly all of them consecutive, fill the places in a row; higher
// bits spread the rest.
std::size_t IdSlots::home(std::int64_t id) const {
  const auto key = std::uint64_t(id);
  return std::size_t((key + (key >> bits_) * 0x9E3779B97F4A7C15ull) & (slots_.size() - 1));
}

void IdSlots::Reserve(std::size_t count) {
  // At most 7 places in 10 taken keeps the probes short.
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count + count / 2 + 1));
  if (wanted > slots_.size()) grow(wanted);
}

void IdSlots::grow(std::size_t capacity) {
  std::vector<std::int64_t> keys = std::exchange(keys_, std::vector<std::int64_t>(capacity));
  std::vector<std::uint32_t> slots =
      std::exchange(slots_, std::vector<std::uint32_t>(capacity, kNone));
  bits_ = std::countr_zero(capacity);
  size_ = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] != kNone) Set(keys[i], slots[i]);
  }
}

std::uint32_t IdSlots::Find(std::int64_t id) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(id);; i = (i + 1) & mask) {
    if (slots_[i] == kNone) return kNone;
    if (keys_[i] == id) return slots_[i];
  }
}

void IdSlots::Set(std::int64_t id, std::uint32_t slot) {
  if ((size_ + 1) * 10 > slots_.size() * 7) grow(std::max<std::size_t>(16, slots_.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(id);; i = (i + 1) & mask) {
    if (slots_[i] == kNone) {
      keys_[i] = id;
      slots_[i] = slot;
      ++size_;
      return;
    }
    if (keys_[i] == id) {
      slots_[i] = slot;
      return;
    }
  }
}

// Linear probing without tombstones: the entries after the erased one move
// back where their probe sequence allows.
void IdSlots::Erase(std::int64_t id) {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(id);
  while (true) {
    if (slots_[i] == kNone) return;
    if (keys_[i] == id) break;
    i = (i + 1) & mask;
  }
  std::size_t hole = i;
  for (std::size_t j = (hole + 1) & mask; slots_[j] != kNone; j = (j + 1) & mask) {
    const std::size_t want = home(keys_[j]);
    // j may fill the hole when its home is not within (hole, j] cyclically.
    const bool between = hole <= j ? (hole < want && want <= j) : (hole < want || want <= j);
    if (!between) {
      keys_[hole] = keys_[j];
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = kNone;
  --size_;
}

std::size_t IdSlots::MemoryBytes() const {
  return keys_.capacity() * sizeof(std::int64_t) + slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace waybook::spatial
