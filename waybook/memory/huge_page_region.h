#pragma once
// Anonymous memory mapped in 2 MiB-aligned pieces and advised for
// transparent huge pages. A fresh 4 KiB page costs a page fault of about
// 12 µs on these machines; a huge page brings 2 MiB for little more, so
// every large buffer the program fills once comes from here.

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace waybook {

class HugePageRegion {
 public:
  static constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

  HugePageRegion() = default;
  // Maps at least `capacity` bytes (zero-filled, not yet touched). Throws
  // std::bad_alloc when the system refuses.
  explicit HugePageRegion(std::size_t capacity);
  ~HugePageRegion();
  HugePageRegion(HugePageRegion&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}
  HugePageRegion& operator=(HugePageRegion&& other) noexcept;
  HugePageRegion(const HugePageRegion&) = delete;
  HugePageRegion& operator=(const HugePageRegion&) = delete;

  char* Data() const { return data_; }
  std::size_t Capacity() const { return capacity_; }

  // Makes the region at least `capacity` bytes long, keeping its bytes. The
  // pages move to the new place by remapping, never by copying. Throws
  // std::bad_alloc; the region is unchanged then.
  void Grow(std::size_t capacity);
  // Gives the whole pages inside [begin, end) back to the system; they read
  // as zeros if touched again.
  void Release(std::size_t begin, std::size_t end);

 private:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

// A growable byte buffer in a huge-page region: appending never copies what
// is already there.
class HugePageBuffer {
 public:
  HugePageBuffer() = default;
  explicit HugePageBuffer(std::size_t capacity) : region_(capacity) {}

  const char* Data() const { return region_.Data(); }
  char* Data() { return region_.Data(); }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  std::size_t Capacity() const { return region_.Capacity(); }
  std::string_view View() const { return {region_.Data(), size_}; }

  void Reserve(std::size_t capacity) {
    if (capacity > region_.Capacity()) region_.Grow(capacity);
  }
  // Room for `extra` more bytes, growing by at least half again.
  char* AppendSpace(std::size_t extra) {
    if (extra > region_.Capacity() - size_) growFor(extra);
    return region_.Data() + size_;
  }
  void Commit(std::size_t bytes) { size_ += bytes; }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    char* at = AppendSpace(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void Resize(std::size_t size) {
    Reserve(size);
    size_ = size;
  }
  void Clear() { size_ = 0; }
  // Frees the memory as well.
  void Reset() {
    region_ = HugePageRegion();
    size_ = 0;
  }

 private:
  void growFor(std::size_t extra);

  HugePageRegion region_;
  std::size_t size_ = 0;
};

}  // namespace waybook
