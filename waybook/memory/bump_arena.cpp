#include "memory/bump_arena.h"

#include <algorithm>
#include <iterator>

namespace waybook {
namespace {

// Regions start at one huge page and double up to 64 MiB, so that a small
// table takes little and a large one few regions.
constexpr std::size_t kFirstRegion = HugePageRegion::kHugePageSize;
constexpr std::size_t kLargestRegion = std::size_t(64) << 20;

}  // namespace

void BumpArena::addRegion(std::size_t size) {
  std::size_t capacity =
      regions_.empty() ? kFirstRegion : std::min(kLargestRegion, regions_.back().Capacity() * 2);
  capacity = std::max(capacity, size);
  regions_.emplace_back(capacity);
  used_ += std::size_t(next_ - regionBegin_);
  regionBegin_ = regions_.back().Data();
  next_ = regionBegin_;
  end_ = regionBegin_ + regions_.back().Capacity();
}

void BumpArena::Adopt(BumpArena& other) {
  if (&other == this) return;
  const std::size_t used = other.Used();
  regions_.reserve(regions_.size() + other.regions_.size());
  // Regions taken over go before the one being filled, which stays last.
  const auto at = regions_.empty() ? regions_.end() : regions_.end() - 1;
  regions_.insert(at, std::make_move_iterator(other.regions_.begin()),
                  std::make_move_iterator(other.regions_.end()));
  used_ += used;
  other.regions_.clear();
  other.regionBegin_ = other.next_ = other.end_ = nullptr;
  other.used_ = 0;
}

std::size_t BumpArena::Mapped() const {
  std::size_t total = 0;
  for (const auto& region : regions_) total += region.Capacity();
  return total;
}

}  // namespace waybook
