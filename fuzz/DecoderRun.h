#pragma once

// Drives an input decoder as the keyboard reader does, from a fuzz input: chunks of bytes, each
// arriving some milliseconds after the one before, the pending key settled when its deadline
// passed, and the end of the input at the end.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "keyboard/InputDecoder.h"

namespace zorbel::fuzz {

struct Arrival {
  int afterMilliseconds;
  std::string bytes;
};

// Each chunk: one byte whose low four bits give the length less one and whose high four bits the
// gap before it in steps of 5 ms (so gaps on both sides of the ESC timeout), then its bytes.
inline std::vector<Arrival> ArrivalsOf(InputBytes input) {
  std::vector<Arrival> arrivals;
  while (!input.Empty()) {
    const uint8_t head = input.Take();
    arrivals.push_back({(head >> 4) * 5, std::string(input.TakeUpTo((head & 0x0F) + 1u))});
  }
  return arrivals;
}

// The keys the decoder gives. With bytesOneByOne every chunk is fed a byte at a time at its
// arrival time: a decoder that resumes correctly gives the same keys. The decoder is made from
// the arguments that follow.
template <typename Decoder, typename... Made>
std::vector<KeyPress> Decode(const std::vector<Arrival>& arrivals, bool bytesOneByOne,
                             Made... made) {
  Decoder decoder(made...);
  std::vector<KeyPress> keys;
  auto now = InputDecoder::Clock::time_point{} + std::chrono::hours(1);
  auto settle = [&] {
    if (auto key = decoder.Timeout(now)) keys.push_back(*key);
    if (auto deadline = decoder.Deadline()) {
      Require(*deadline > now, "a deadline that has passed is settled by Timeout");
    }
  };
  for (const Arrival& arrival : arrivals) {
    now += std::chrono::milliseconds(arrival.afterMilliseconds);
    settle();
    if (bytesOneByOne) {
      for (char byte : arrival.bytes) {
        for (const KeyPress& key : decoder.Feed(std::string_view(&byte, 1), now))
          keys.push_back(key);
      }
    } else {
      for (const KeyPress& key : decoder.Feed(arrival.bytes, now))
        keys.push_back(key);
    }
  }
  if (auto key = decoder.Finish()) keys.push_back(*key);
  Require(!decoder.Deadline(), "nothing is pending once the input has ended");
  Require(!decoder.Finish(), "a second end gives no key");
  return keys;
}

}  // namespace zorbel::fuzz
