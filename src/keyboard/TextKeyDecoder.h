#pragma once

#include "keyboard/InputDecoder.h"
#include "keyboard/Utf8Assembler.h"

namespace zorbel {

// Decodes a standard input that is not a terminal: its bytes are typed text in UTF-8, with no
// escape sequences. LF, CR and CR LF are each one Enter; the other control bytes are the Ctrl
// keys they stand for; characters code page 437 lacks and invalid UTF-8 are dropped.
class TextKeyDecoder final : public InputDecoder {
 public:
  std::vector<KeyPress> Feed(std::string_view bytes, Clock::time_point now) override;
  std::optional<Clock::time_point> Deadline() const override { return std::nullopt; }
  std::optional<KeyPress> Timeout(Clock::time_point) override { return std::nullopt; }

 private:
  void Take(uint8_t byte, std::vector<KeyPress>& out);

  Utf8Assembler utf8_;
  bool afterCarriageReturn_ = false;
};

}  // namespace zorbel
