#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <string_view>

#include "keyboard/Keyboard.h"
#include "platform/KeyPress.h"
#include "runtime/TrapHandler.h"

namespace zorbel {

// The key traps 15-25: their definitions and handlers, the keyboard side that takes a matching
// key out of the keyboard stream, and the queue of traps waiting for a polling point. The
// keyboard side also takes the pause key: the polling points and the line editor's wait are held
// until a key other than Insert and the shift and lock keys (which never arrive as key presses)
// ends it, and that key is taken too; keys queued before it stay queued. The keyboard side runs on
// the keyboard reader's thread; everything else on the program's. The two share only atomics, so a
// polling point with no press, which comes on every counted byte, takes no lock.
class KeyTraps {
 public:
  static constexpr int kFirstKeyTrap = 15;
  static constexpr int kLastKeyTrap = 25;

  // Attaches the keyboard side to the keyboard until Detach or the destructor.
  explicit KeyTraps(Keyboard& keyboard);
  ~KeyTraps();
  KeyTraps(const KeyTraps&) = delete;
  KeyTraps& operator=(const KeyTraps&) = delete;

  void Detach();

  // Each raises RunError 5 for a key number outside 15-25; Define also for a code that is not
  // exactly two bytes (shift flags, then scan code). CountedByteRead repeats all three on every
  // byte, so the repeat that changes nothing is decided here, inline.
  void Define(int keyNumber, std::string_view twoByteCode) {
    if (!DefinedAs(keyNumber, twoByteCode)) Redefine(keyNumber, twoByteCode);
  }
  void SetHandler(int keyNumber, TrapHandler handler) {
    slots_[IndexOf(keyNumber)].handler = handler;  // plain bytes
  }
  void Enable(int keyNumber) {
    // On already: nothing changes, since a pending slot that is on waits in the queue.
    if (slots_[IndexOf(keyNumber)].state != State::kOn) TurnOn(keyNumber);
  }

  // Turns presses seen by the keyboard side into pending traps; serves none. While a pause
  // that the keyboard side took lasts, it waits for the key that ends it.
  void ServiceKeyboard() {
    keyboard_.WaitWhileHeld();
    if (pressed_.load(std::memory_order_relaxed) != 0) TakePresses();
  }
  // Runs the handler of the first trap in the queue, if there is one.
  void ServeNext() {
    if (!slotsToServe_.empty()) ServeFirst();
  }

 private:
  enum class State : uint8_t { kOff, kOn, kHeld };

  struct Slot {
    uint8_t shiftFlags = 0;  // both Shift bits when either was given
    uint8_t scanCode = 0;
    bool defined = false;
    TrapHandler handler;
    State state = State::kOff;
    bool pending = false;  // waits to be served at a polling point
  };

  static constexpr size_t kSlots = kLastKeyTrap - kFirstKeyTrap + 1;

  bool TakeTrappedKey(const KeyPress& key);  // the arrival filter; keyboard reader thread
  bool TakePauseKeys(const KeyPress& key);   // its part for the pause
  static size_t IndexOf(int keyNumber) {     // RunError 5 outside 15-25
    if (keyNumber < kFirstKeyTrap || keyNumber > kLastKeyTrap) RaiseBadKeyNumber();
    return static_cast<size_t>(keyNumber - kFirstKeyTrap);
  }
  [[noreturn]] static void RaiseBadKeyNumber();
  // A definition with either Shift bit holds both, and so does every key compared with it.
  static uint8_t WithBothShifts(uint8_t flags) {
    return (flags & shift::kShift) != 0 ? static_cast<uint8_t>(flags | shift::kShift) : flags;
  }
  bool DefinedAs(int keyNumber, std::string_view twoByteCode) const {
    if (keyNumber < kFirstKeyTrap || keyNumber > kLastKeyTrap || twoByteCode.size() != 2) {
      return false;
    }
    const Slot& slot = slots_[static_cast<size_t>(keyNumber - kFirstKeyTrap)];
    return slot.defined &&
           slot.shiftFlags == WithBothShifts(static_cast<uint8_t>(twoByteCode[0])) &&
           slot.scanCode == static_cast<uint8_t>(twoByteCode[1]);
  }
  void Redefine(int keyNumber, std::string_view twoByteCode);
  void TurnOn(int keyNumber);
  void TakePresses();
  void ServeFirst();
  void PublishKey(size_t index);  // after a change of definition or state
  void QueueToServe(int keyNumber);

  Keyboard& keyboard_;

  // The program's thread alone reads and writes the slots and the queue.
  std::array<Slot, kSlots> slots_;
  std::deque<int> slotsToServe_;

  // What the keyboard side compares a key with, per slot: zero, or a set bit with the shift
  // flags and scan code of a defined slot that is on or held.
  std::array<std::atomic<uint32_t>, kSlots> trappedKeys_{};
  // One bit per slot, set by the keyboard side and taken by ServiceKeyboard.
  std::atomic<uint16_t> pressed_{0};
  // Only the arrival filter reads and writes it, and the keyboard runs it under its lock.
  bool pausing_ = false;
};

}  // namespace zorbel
