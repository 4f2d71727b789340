#pragma once

// What every fuzz target shares: a broken promise stops the run with its text, so that the
// engine keeps the input and the replay fails.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zorbel::fuzz {

[[noreturn]] inline void Broken(std::string_view promise) {
  std::fprintf(stderr, "fuzz: broken promise: %.*s\n", static_cast<int>(promise.size()),
               promise.data());
  std::abort();
}

inline void Require(bool holds, std::string_view promise) {
  if (!holds) Broken(promise);
}

// Takes the input from the front, byte by byte; past its end every byte is 0.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return at_ >= size_; }
  std::size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }
  uint8_t Take() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view TakeRest() {
    std::string_view rest(reinterpret_cast<const char*>(data_) + at_, Left());
    at_ = size_;
    return rest;
  }
  std::string_view TakeUpTo(std::size_t count) {
    const std::size_t taken = count < Left() ? count : Left();
    std::string_view part(reinterpret_cast<const char*>(data_) + at_, taken);
    at_ += taken;
    return part;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace zorbel::fuzz
