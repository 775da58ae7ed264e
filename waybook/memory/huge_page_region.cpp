#include "memory/huge_page_region.h"

#include "memory/huge_page_allocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace waybook {
namespace {

constexpr std::size_t kAlign = HugePageRegion::kHugePageSize;

std::size_t pageSize() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// Whole huge pages, so that the last one of a region is not left half mapped.
std::size_t roundCapacity(std::size_t capacity) {
  if (capacity == 0) capacity = 1;
  if (capacity > SIZE_MAX - kAlign) throw std::bad_alloc();
  return (capacity + kAlign - 1) & ~(kAlign - 1);
}

// Maps `size` bytes (a multiple of kAlign) at a kAlign boundary: maps one
// huge page more than asked and gives back what lies before and after.
char* mapAligned(std::size_t size) {
  const std::size_t span = size + kAlign;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (base + kAlign - 1) & ~(std::uintptr_t(kAlign) - 1);
  if (aligned > base) ::munmap(raw, aligned - base);
  const std::uintptr_t end = base + span;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  char* data = reinterpret_cast<char*>(aligned);
  // Refused where transparent huge pages are off; the memory works the same.
  ::madvise(data, size, MADV_HUGEPAGE);
  return data;
}

}  // namespace

void* MapHugePages(std::size_t bytes) { return mapAligned(roundCapacity(bytes)); }

void UnmapHugePages(void* data, std::size_t bytes) noexcept {
  ::munmap(data, roundCapacity(bytes));
}

HugePageRegion::HugePageRegion(std::size_t capacity) {
  capacity_ = roundCapacity(capacity);
  data_ = mapAligned(capacity_);
}

HugePageRegion::~HugePageRegion() {
  if (data_) ::munmap(data_, capacity_);
}

HugePageRegion& HugePageRegion::operator=(HugePageRegion&& other) noexcept {
  if (this != &other) {
    if (data_) ::munmap(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void HugePageRegion::Grow(std::size_t capacity) {
  if (capacity <= capacity_) return;
  const std::size_t size = roundCapacity(capacity);
  char* target = mapAligned(size);
  if (data_) {
    // The old pages move to the start of the new region: no byte is copied.
    void* moved = ::mremap(data_, capacity_, capacity_, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
      ::munmap(target, size);
      throw std::bad_alloc();
    }
  }
  data_ = target;
  capacity_ = size;
}

void HugePageRegion::Release(std::size_t begin, std::size_t end) {
  const std::size_t page = pageSize();
  if (end > capacity_) end = capacity_;
  begin = (begin + page - 1) & ~(page - 1);
  end &= ~(page - 1);
  if (begin < end) ::madvise(data_ + begin, end - begin, MADV_DONTNEED);
}

void HugePageBuffer::growFor(std::size_t extra) {
  const std::size_t needed = size_ + extra;
  if (needed < size_) throw std::bad_alloc();
  const std::size_t capacity = region_.Capacity();
  region_.Grow(needed > capacity + capacity / 2 ? needed : capacity + capacity / 2);
}

}  // namespace waybook
