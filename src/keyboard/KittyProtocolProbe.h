#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace zorbel {

// The flags zorbel pushes where the terminal speaks the kitty keyboard protocol: only
// "disambiguate escape codes" (1). With it every Ctrl and Alt combination, Esc, the keypad and
// Pause come as CSI number ; modifiers u, Caps Lock and Num Lock among the modifiers, while text
// still comes as text: the exact Ctrl+S rule, the pause and Ctrl+Break need no more. Reporting
// all keys (8) would add Ctrl with the Num Lock key, but would turn all typing into sequences
// and need the text reported besides (16) to keep the keyboard layout's characters.
inline constexpr int kKittyKeyboardFlags = 1;

// Picks the answers to the protocol query and the primary device attributes after it out of
// what the terminal sends meanwhile: every other byte is a key typed during the wait, kept in
// order. The device attributes come last: once they are in, no answer follows. Free of I/O; the
// host reads until Finished() or Deadline().
class KittyProtocolProbe {
 public:
  using Clock = std::chrono::steady_clock;

  // What the terminal is asked: the protocol's flags (CSI ? u), then DA1 (CSI c).
  static constexpr std::string_view kQuery = "\x1b[?u\x1b[c";

  // How long past the wait the rest of an answer begun within it is read: a terminal writes
  // each answer at once, so only a slow line or a busy machine parts one, and its tail would
  // otherwise be typed.
  static constexpr std::chrono::milliseconds kAnswerEndWait{500};

  // asked: when the query was sent; wait: how long a terminal that answers nothing delays the
  // start.
  KittyProtocolProbe(Clock::time_point asked, std::chrono::milliseconds wait);

  // Bytes read before Deadline().
  void Feed(std::string_view bytes);

  // When reading stops: the end of the wait, or later, by kAnswerEndWait, while an answer (or
  // an ESC that may begin one) is unfinished. Whatever comes after it is the keyboard's.
  Clock::time_point Deadline() const;
  // The device attributes came: the wait is over.
  bool Finished() const { return finished_; }
  // The terminal answered the protocol query (CSI ? flags u).
  bool ProtocolSpoken() const { return protocolSpoken_; }

  // The keys typed meanwhile. An answer cut off at the end is dropped, but an ESC or ESC [
  // alone is kept: the Esc key, or Alt with [.
  std::string TakeTyped();

 private:
  void Take(char byte);
  void GiveUpAnswer(char byte);

  Clock::time_point waitEnds_;
  std::string typed_;
  std::string answer_;  // ESC [ ? and the digits and ";" after it, while it may be an answer
  bool protocolSpoken_ = false;
  bool finished_ = false;
};

}  // namespace zorbel
