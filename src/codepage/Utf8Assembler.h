#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorbel {

// Gathers the bytes of one UTF-8 character, one byte at a time, across reads. Rejects what is
// not well-formed UTF-8: stray continuation bytes, overlong forms, surrogates and code points
// beyond U+10FFFF. A lead byte that breaks off a character starts the next one.
class Utf8Assembler {
 public:
  enum class Outcome {
    kIncomplete,  // the byte belongs to a character still being gathered
    kComplete,    // CodePoint() holds the character
    kRejected,    // the byte, and whatever was gathered before it, are dropped
    kInterrupted  // an ASCII byte broke off the character: that is dropped, the byte is not
  };

  bool Pending() const noexcept { return remaining_ != 0; }

  // Takes a byte of 0x80 or above, or any byte while a character is pending.
  Outcome Take(uint8_t byte) noexcept;

  char32_t CodePoint() const noexcept { return codePoint_; }

 private:
  char32_t codePoint_ = 0;
  int remaining_ = 0;
  // The range the next continuation byte must fall in; narrower than 0x80-0xBF only right after
  // a lead byte whose range rules out overlong forms, surrogates or too large code points.
  uint8_t nextLow_ = 0x80;
  uint8_t nextHigh_ = 0xBF;
};

struct Utf8Character {
  char32_t codePoint = 0;
  std::size_t length = 0;  // its bytes
};

// The well-formed UTF-8 character at the front of the bytes, or nothing when they do not begin
// with one.
std::optional<Utf8Character> Utf8CharacterAt(std::string_view bytes) noexcept;

}  // namespace zorbel
