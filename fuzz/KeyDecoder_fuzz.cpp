// Any bytes from a terminal, in any pieces at any pace, in the legacy forms and in the kitty
// keyboard protocol's: no crash, every key press well formed, and the same keys whatever the
// pieces.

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

// The protocol adds the locks, the empty key code of Ctrl+Break, and the keypad's Enter and
// slash, characters with the extended prefix.
void RequireWellFormedKitty(const KeyPress& key) {
  constexpr uint8_t kKittyFlags = kReportedFlags | shift::kCapsLock | shift::kNumLock;
  Require((key.shiftFlags & ~kKittyFlags) == 0, "only the flags the protocol reports");
  const uint8_t shiftBits = key.shiftFlags & shift::kShift;
  Require(shiftBits == 0 || shiftBits == shift::kShift, "Shift is both Shift bits or none");
  if (key.character == 0 && key.scanCode == 0) {
    Require((key.shiftFlags & shift::kCtrl) != 0, "the empty key code is Ctrl+Break");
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
  const std::vector<KeyPress> kittyKeys =
      Decode<KeyDecoder>(arrivals, false, KeyForms::kKittyProtocol);
  for (const KeyPress& key : kittyKeys)
    RequireWellFormedKitty(key);
  Require(kittyKeys == Decode<KeyDecoder>(arrivals, true, KeyForms::kKittyProtocol),
          "the same keys whatever the reads, with the protocol");
  return 0;
}
