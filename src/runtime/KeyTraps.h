#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>

#include "keyboard/KeyPress.h"
#include "keyboard/Keyboard.h"
#include "runtime/TrapHandler.h"

namespace zorbel {

// The key traps 15-25: their definitions and handlers, the keyboard side that takes a matching
// key out of the keyboard stream, and the queue of traps waiting for a polling point. The
// keyboard side runs on the keyboard reader's thread; everything else on the program's.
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
  // exactly two bytes (shift flags, then scan code).
  void Define(int keyNumber, std::string_view twoByteCode);
  void SetHandler(int keyNumber, TrapHandler handler);
  void Enable(int keyNumber);

  // Turns presses seen by the keyboard side into pending traps; serves none.
  void ServiceKeyboard();
  // Runs the handler of the first trap in the queue, if there is one.
  void ServeNext();

 private:
  enum class State : uint8_t { kOff, kOn, kHeld };

  struct Slot {
    uint8_t shiftFlags = 0;  // both Shift bits when either was given
    uint8_t scanCode = 0;
    bool defined = false;
    TrapHandler handler;
    State state = State::kOff;
    bool pressed = false;  // set by the keyboard side, turned into pending by ServiceKeyboard
    bool pending = false;  // waits to be served at a polling point
  };

  bool TakeTrappedKey(const KeyPress& key);  // the arrival filter; keyboard reader thread
  Slot& SlotOf(int keyNumber);               // RunError 5 outside 15-25; caller holds the lock
  void QueueToServe(int keyNumber);          // caller holds the lock

  Keyboard& keyboard_;

  // The keyboard side reads and writes the slots from the reader thread.
  std::mutex slotMutex_;
  std::array<Slot, kLastKeyTrap - kFirstKeyTrap + 1> slots_;
  std::deque<int> slotsToServe_;
};

}  // namespace zorbel
