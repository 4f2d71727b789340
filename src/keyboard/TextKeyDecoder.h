#pragma once

#include "codepage/Utf8Assembler.h"
#include "keyboard/InputDecoder.h"

namespace zorbel {

// Decodes a standard input that is not a terminal: its bytes are typed text in UTF-8, with no
// escape sequences. LF, CR and CR LF are each one Enter; the other control bytes are the Ctrl
// keys they stand for; characters code page 437 lacks and invalid UTF-8 are dropped. A last
// line without a line end is ended by Enter when the input ends.
class TextKeyDecoder final : public InputDecoder {
 public:
  std::vector<KeyPress> Feed(std::string_view bytes, Clock::time_point now) override;
  std::optional<Clock::time_point> Deadline() const override { return std::nullopt; }
  std::optional<KeyPress> Timeout(Clock::time_point) override { return std::nullopt; }
  std::optional<KeyPress> Finish() override;

 private:
  void Take(uint8_t byte, std::vector<KeyPress>& out);

  Utf8Assembler utf8_;
  bool afterCarriageReturn_ = false;
  bool lineOpen_ = false;  // a byte came since the last line end
};

}  // namespace zorbel
