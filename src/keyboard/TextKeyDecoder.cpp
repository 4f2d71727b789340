#include "keyboard/TextKeyDecoder.h"

#include "keyboard/KeyLayout.h"
#include "keyboard/Utf8Keys.h"

namespace zorbel {
namespace {

constexpr KeyPress kEnter{13, scan::kEnter, 0};
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;

}  // namespace

std::vector<KeyPress> TextKeyDecoder::Feed(std::string_view bytes, Clock::time_point) {
  std::vector<KeyPress> out;
  for (char c : bytes)
    Take(static_cast<uint8_t>(c), out);
  return out;
}

void TextKeyDecoder::Take(uint8_t byte, std::vector<KeyPress>& out) {
  bool lineFeedEndsLine = !afterCarriageReturn_;
  afterCarriageReturn_ = byte == kCarriageReturn;
  lineOpen_ = byte != kCarriageReturn && byte != kLineFeed;
  if (TakeUtf8Byte(utf8_, byte, out)) return;
  if (byte == kCarriageReturn) {
    out.push_back(kEnter);
  } else if (byte == kLineFeed) {
    if (lineFeedEndsLine) out.push_back(kEnter);
  } else if (auto key = KeyOfByte(byte)) {
    out.push_back(*key);
  }
}

std::optional<KeyPress> TextKeyDecoder::Finish() {
  // A half-typed UTF-8 character is dropped; the line it was on still counts as typed.
  utf8_ = {};
  if (!lineOpen_) return std::nullopt;
  lineOpen_ = false;
  return kEnter;
}

}  // namespace zorbel
