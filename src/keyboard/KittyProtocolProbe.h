#pragma once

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
// order. The device attributes come last: once they are in, no answer follows.
class KittyProtocolProbe {
 public:
  // What the terminal is asked: the protocol's flags (CSI ? u), then DA1 (CSI c).
  static constexpr std::string_view kQuery = "\x1b[?u\x1b[c";

  void Feed(std::string_view bytes);

  // The device attributes came: the wait is over.
  bool Finished() const { return finished_; }
  // The terminal answered the protocol query (CSI ? flags u).
  bool ProtocolSpoken() const { return protocolSpoken_; }

  // The keys typed meanwhile, with the start of an answer the wait cut off taken as typed too.
  std::string TakeTyped();

 private:
  void Take(char byte);
  void GiveUpAnswer(char byte);

  std::string typed_;
  std::string answer_;  // ESC [ ? and the digits and ";" after it, while it may be an answer
  bool protocolSpoken_ = false;
  bool finished_ = false;
};

}  // namespace zorbel
