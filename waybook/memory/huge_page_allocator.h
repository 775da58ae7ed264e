#pragma once
// A standard allocator for the large arrays built once per table (its rows,
// its index, the sort keys): pieces of 1 MiB and more come from huge-page
// mappings, so that filling them costs a fault per 2 MiB instead of one per
// 4 KiB. Smaller pieces come from the heap as usual.

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace waybook {

// Maps `bytes` (rounded up to whole huge pages) of zero-filled memory at a
// huge-page boundary; throws std::bad_alloc when the system refuses.
void* MapHugePages(std::size_t bytes);
// Unmaps what MapHugePages(bytes) gave, with the same `bytes`.
void UnmapHugePages(void* data, std::size_t bytes) noexcept;

template <typename T>
class HugePageAllocator {
 public:
  using value_type = T;
  static constexpr std::size_t kMappedFrom = std::size_t(1) << 20;

  HugePageAllocator() noexcept = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) < kMappedFrom) return std::allocator<T>().allocate(n);
    return static_cast<T*>(MapHugePages(n * sizeof(T)));
  }
  void deallocate(T* data, std::size_t n) noexcept {
    if (n * sizeof(T) < kMappedFrom) {
      std::allocator<T>().deallocate(data, n);
    } else {
      UnmapHugePages(data, n * sizeof(T));
    }
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace waybook
