#include "keyboard/KittyProtocolProbe.h"

namespace zorbel {
namespace {

// Longer than any answer the two queries get.
constexpr std::size_t kAnswerLimit = 64;
// ESC [ ?: from here on only an answer.
constexpr std::size_t kAnswerMarked = 3;

bool IsAnswerParameter(char byte) {
  return (byte >= '0' && byte <= '9') || byte == ';';
}

}  // namespace

KittyProtocolProbe::KittyProtocolProbe(Clock::time_point asked, std::chrono::milliseconds wait)
    : waitEnds_(asked + wait) {}

KittyProtocolProbe::Clock::time_point KittyProtocolProbe::Deadline() const {
  return answer_.empty() ? waitEnds_ : waitEnds_ + kAnswerEndWait;
}

void KittyProtocolProbe::Feed(std::string_view bytes) {
  for (char byte : bytes)
    Take(byte);
}

void KittyProtocolProbe::Take(char byte) {
  if (finished_) {
    typed_ += byte;
    return;
  }
  const std::size_t length = answer_.size();
  if (length == 0) {
    if (byte == '\x1b') {
      answer_ = byte;
    } else {
      typed_ += byte;
    }
  } else if ((length == 1 && byte == '[') || (length == 2 && byte == '?') ||
             (length >= kAnswerMarked && length < kAnswerLimit && IsAnswerParameter(byte))) {
    answer_ += byte;
  } else if (length >= kAnswerMarked && (byte == 'u' || byte == 'c')) {
    if (byte == 'u') protocolSpoken_ = true;
    if (byte == 'c') finished_ = true;
    answer_.clear();
  } else {
    GiveUpAnswer(byte);
  }
}

void KittyProtocolProbe::GiveUpAnswer(char byte) {
  // Not an answer after all: what was gathered was typed, and the byte starts afresh.
  typed_ += answer_;
  answer_.clear();
  Take(byte);
}

std::string KittyProtocolProbe::TakeTyped() {
  if (answer_.size() < kAnswerMarked) typed_ += answer_;
  answer_.clear();
  std::string typed;
  typed.swap(typed_);
  return typed;
}

}  // namespace zorbel
