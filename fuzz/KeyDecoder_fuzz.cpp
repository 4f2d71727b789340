// Any bytes from a terminal, in any pieces at any pace: no crash, every key press well formed,
// and the same keys whatever the pieces.

#include "DecoderRun.h"
#include "keyboard/KeyDecoder.h"

namespace zorbel::fuzz {
namespace {

constexpr uint8_t kReportedFlags = shift::kShift | shift::kCtrl | shift::kAlt | shift::kExtended;

void RequireWellFormed(const KeyPress& key) {
  // A terminal tells no lock state, and one Shift is reported as both.
  Require((key.shiftFlags & ~kReportedFlags) == 0, "only Shift, Ctrl, Alt and extended flags");
  const uint8_t shiftBits = key.shiftFlags & shift::kShift;
  Require(shiftBits == 0 || shiftBits == shift::kShift, "Shift is both Shift bits or none");
  Require(key.character != 0 || key.scanCode != 0, "no key press is empty (Ctrl+Break)");
  if ((key.shiftFlags & shift::kExtended) != 0) {
    Require(key.character == 0, "an extended key has character code 0");
  }
}

}  // namespace
}  // namespace zorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  const std::vector<Arrival> arrivals = ArrivalsOf(InputBytes(data, size));
  const std::vector<KeyPress> keys = Decode<KeyDecoder>(arrivals, false);
  for (const KeyPress& key : keys)
    RequireWellFormed(key);
  Require(keys == Decode<KeyDecoder>(arrivals, true), "the same keys whatever the reads");
  return 0;
}
