#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "codepage/Utf8Assembler.h"
#include "keyboard/InputDecoder.h"

namespace zorbel {

// Decodes what a terminal in raw mode sends for each key: characters in UTF-8, control bytes,
// and the escape sequences of xterm, VTE, kitty, tmux, screen and the Linux console for the
// cursor block, the function keys and Alt combinations. A sequence it does not know is dropped
// whole, up to its final byte, and so is a string the terminal sends of itself (OSC, DCS, SOS,
// PM, APC, such as a colour report), up to its BEL or ST. An ESC counts as the Esc key only once
// kEscTimeout passed with nothing after it; a sequence or string that pauses as long ends there,
// dropped, so that one never ended swallows no key typed after the pause (an introducer alone is
// Alt with its key).
//
// A terminal that speaks the kitty keyboard protocol, once asked to, also sends keys as
// CSI number ; modifiers u, and its modifiers include Caps Lock and Num Lock: in that form
// (KeyForms::kKittyProtocol) the decoder takes both, and the legacy forms still, since keys
// typed before the protocol was switched on come in them.
enum class KeyForms : uint8_t { kLegacy, kKittyProtocol };

class KeyDecoder final : public InputDecoder {
 public:
  explicit KeyDecoder(KeyForms forms = KeyForms::kLegacy) : forms_(forms) {}

  // Long enough for the rest of a sequence a terminal sends in one write, short enough that
  // Esc does not feel late.
  static constexpr std::chrono::milliseconds kEscTimeout{30};

  std::vector<KeyPress> Feed(std::string_view bytes, Clock::time_point now) override;
  std::optional<Clock::time_point> Deadline() const override;
  std::optional<KeyPress> Timeout(Clock::time_point now) override;

 private:
  enum class State {
    kGround,
    kEscape,            // after ESC
    kSequence,          // after ESC [ or ESC O, gathering parameters up to the final byte
    kLinuxFunctionKey,  // after ESC [ [, the Linux console's F1-F5
    kString,            // after ESC ] P X ^ or _, up to BEL or ST (ESC \)
    kStringEscape       // an ESC inside a string
  };

  void Take(uint8_t byte, std::vector<KeyPress>& out);
  void TakeInGround(uint8_t byte, std::vector<KeyPress>& out);
  void TakeAfterEscape(uint8_t byte, std::vector<KeyPress>& out);
  void TakeInSequence(uint8_t byte, std::vector<KeyPress>& out);
  void TakeLinuxFunctionKey(uint8_t byte, std::vector<KeyPress>& out);
  void TakeInString(uint8_t byte);
  void TakeInStringEscape(uint8_t byte, std::vector<KeyPress>& out);
  void StartSequence(char introducer);
  std::optional<KeyPress> FinishSequence(uint8_t finalByte) const;
  std::optional<uint8_t> FlagsOfModifier(int modifier) const;

  const KeyForms forms_;
  State state_ = State::kGround;
  Clock::time_point lastByteAt_{};
  Utf8Assembler utf8_;

  char introducer_ = 0;  // '[' (CSI), 'O' (SS3), or a string's
  // Parameter and intermediate bytes; a longer run than any key sends marks the sequence
  // unknown, as does any byte of a string.
  std::array<char, 16> parameters_{};
  std::size_t parameterLength_ = 0;
  bool unknown_ = false;
};

}  // namespace zorbel
