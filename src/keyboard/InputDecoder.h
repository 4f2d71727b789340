#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/KeyPress.h"

namespace zorbel {

// Turns the bytes read from standard input into key presses. Resumable: a key whose bytes come
// in two reads is decoded all the same. Free of I/O; the time is handed in.
class InputDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~InputDecoder() = default;

  // The key presses the bytes complete, in order; `now` is when they arrived.
  virtual std::vector<KeyPress> Feed(std::string_view bytes, Clock::time_point now) = 0;

  // When a key begun but not finished must be settled if no byte follows; none while nothing
  // is pending.
  virtual std::optional<Clock::time_point> Deadline() const = 0;

  // Settles what is pending once the deadline has passed at `now`: the key it stands for, or
  // nothing when it is dropped. Before the deadline it changes nothing.
  virtual std::optional<KeyPress> Timeout(Clock::time_point now) = 0;

  // The input has ended: what is pending is settled as the last key, when it stands for one.
  virtual std::optional<KeyPress> Finish() { return Timeout(Clock::time_point::max()); }
};

}  // namespace zorbel
