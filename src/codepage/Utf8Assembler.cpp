#include "codepage/Utf8Assembler.h"

#include <array>

namespace zorbel {
namespace {

struct LeadForm {
  uint8_t first;
  uint8_t last;
  int continuations;
  uint8_t payloadMask;
  uint8_t secondLow;
  uint8_t secondHigh;
};

// Lead bytes of well-formed UTF-8 and the range of the byte after each; C0, C1 and F5-FF never
// start a character.
constexpr std::array<LeadForm, 8> kLeadForms{{
    {0xC2, 0xDF, 1, 0x1F, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0x0F, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x0F, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x0F, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x0F, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x07, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x07, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x07, 0x80, 0x8F},
}};

}  // namespace

Utf8Assembler::Outcome Utf8Assembler::Take(uint8_t byte) noexcept {
  if (remaining_ != 0) {
    if (byte >= nextLow_ && byte <= nextHigh_) {
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      nextLow_ = 0x80;
      nextHigh_ = 0xBF;
      return --remaining_ != 0 ? Outcome::kIncomplete : Outcome::kComplete;
    }
    remaining_ = 0;
    if (byte < 0x80) return Outcome::kInterrupted;
    // A lead byte starts the next character; anything else is rejected below.
  }
  for (const auto& form : kLeadForms) {
    if (byte >= form.first && byte <= form.last) {
      codePoint_ = byte & form.payloadMask;
      remaining_ = form.continuations;
      nextLow_ = form.secondLow;
      nextHigh_ = form.secondHigh;
      return Outcome::kIncomplete;
    }
  }
  return Outcome::kRejected;
}

std::optional<Utf8Character> Utf8CharacterAt(std::string_view bytes) noexcept {
  if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) < 0x80) {
    return Utf8Character{static_cast<uint8_t>(bytes[0]), 1};
  }
  Utf8Assembler utf8;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    // Past the lead only continuation bytes belong to it; another lead would start afresh.
    if (at != 0 && (byte < 0x80 || byte > 0xBF)) return std::nullopt;
    const Utf8Assembler::Outcome outcome = utf8.Take(byte);
    if (outcome == Utf8Assembler::Outcome::kComplete) {
      return Utf8Character{utf8.CodePoint(), at + 1};
    }
    if (outcome != Utf8Assembler::Outcome::kIncomplete) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zorbel
