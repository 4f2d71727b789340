#include "keyboard/Utf8Keys.h"

#include "keyboard/KeyLayout.h"

namespace zorbel {

bool TakeUtf8Byte(Utf8Assembler& utf8, uint8_t byte, std::vector<KeyPress>& out) {
  if (!utf8.Pending() && byte < 0x80) return false;
  const auto outcome = utf8.Take(byte);
  if (outcome == Utf8Assembler::Outcome::kComplete) {
    if (auto key = KeyOfCodePoint(utf8.CodePoint())) out.push_back(*key);
  }
  return outcome != Utf8Assembler::Outcome::kInterrupted;
}

}  // namespace zorbel
