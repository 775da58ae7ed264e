#pragma once
// How far a table reader has got, told now and then to whoever holds the
// bytes (so that the pages already read can go).

#include <cstddef>
#include <functional>

namespace waybook {

class ReadProgress {
 public:
  // Without `done`, nothing is told.
  explicit ReadProgress(const std::function<void(std::size_t)>* done = nullptr) : done_(done) {}

  // Reading has got to `offset`: told once it is 8 MiB past the last offset
  // told.
  void At(std::size_t offset) {
    if (done_ && offset - told_ >= kStep) {
      told_ = offset;
      (*done_)(offset);
    }
  }

 private:
  static constexpr std::size_t kStep = std::size_t(8) << 20;

  const std::function<void(std::size_t)>* done_;
  std::size_t told_ = 0;
};

}  // namespace waybook
