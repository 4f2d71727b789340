// Any bytes as redirected typed text: no crash, one Enter for every line end and for a last
// line without one, and the same keys whatever the reads.

#include "DecoderRun.h"
#include "keyboard/TextKeyDecoder.h"

namespace zorbel::fuzz {
namespace {

constexpr KeyPress kEnter{13, 28, 0};

// LF, CR and CR LF are each one line end; a last line without one counts as ended.
std::size_t LinesIn(const std::vector<Arrival>& arrivals) {
  std::string all;
  for (const Arrival& arrival : arrivals)
    all += arrival.bytes;
  std::size_t lines = 0;
  bool open = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\r' || (all[i] == '\n' && (i == 0 || all[i - 1] != '\r'))) {
      ++lines;
      open = false;
    } else if (all[i] != '\n') {
      open = true;
    }
  }
  return lines + (open ? 1 : 0);
}

}  // namespace
}  // namespace zorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  const std::vector<Arrival> arrivals = ArrivalsOf(InputBytes(data, size));
  const std::vector<KeyPress> keys = Decode<TextKeyDecoder>(arrivals, false);
  std::size_t enters = 0;
  for (const KeyPress& key : keys) {
    Require(key.character != 0 || key.scanCode != 0, "no key press is empty");
    Require(
        key.shiftFlags == 0 || key.shiftFlags == shift::kCtrl || key.shiftFlags == shift::kShift,
        "typed text has no Alt, extended or lock flags");
    if (key == kEnter) ++enters;
  }
  Require(enters == LinesIn(arrivals), "one Enter per typed line");
  Require(keys == Decode<TextKeyDecoder>(arrivals, true), "the same keys whatever the reads");
  return 0;
}
