#pragma once
// Many small blocks that live and die together (the records of a table),
// carved one after another out of huge-page regions.

#include <cstddef>
#include <vector>

#include "memory/huge_page_region.h"

namespace waybook {

class BumpArena {
 public:
  BumpArena() = default;
  BumpArena(const BumpArena&) = delete;
  BumpArena& operator=(const BumpArena&) = delete;

  // `size` bytes aligned to 8, valid until the arena is destroyed. Throws
  // std::bad_alloc.
  char* Allocate(std::size_t size) {
    size = (size + 7) & ~std::size_t(7);
    if (size > std::size_t(end_ - next_)) addRegion(size);
    char* block = next_;
    next_ += size;
    return block;
  }
  // Takes over the blocks `other` handed out: they live as long as this
  // arena now. `other` is left empty.
  void Adopt(BumpArena& other);
  // Bytes handed out and mapped so far.
  std::size_t Used() const { return used_ + std::size_t(next_ - regionBegin_); }
  std::size_t Mapped() const;

 private:
  void addRegion(std::size_t size);

  std::vector<HugePageRegion> regions_;
  char* regionBegin_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t used_ = 0;
};

}  // namespace waybook
