#include "runtime/KeyTraps.h"

#include <algorithm>
#include <utility>

#include "error/RunError.h"

namespace zorbel {
namespace {

// A definition with either Shift bit holds both, and so does every key compared with it.
uint8_t WithBothShifts(uint8_t flags) {
  return (flags & shift::kShift) != 0 ? static_cast<uint8_t>(flags | shift::kShift) : flags;
}

}  // namespace

KeyTraps::KeyTraps(Keyboard& keyboard) : keyboard_(keyboard) {
  keyboard_.SetArrivalFilter([this](const KeyPress& key) { return TakeTrappedKey(key); });
}

KeyTraps::~KeyTraps() {
  Detach();
}

void KeyTraps::Detach() {
  keyboard_.SetArrivalFilter(nullptr);
}

bool KeyTraps::TakeTrappedKey(const KeyPress& key) {
  const uint8_t flags = WithBothShifts(key.shiftFlags);
  std::lock_guard lock(slotMutex_);
  for (Slot& slot : slots_) {
    if (slot.defined && slot.state != State::kOff && slot.shiftFlags == flags &&
        slot.scanCode == key.scanCode) {
      slot.pressed = true;
      return true;
    }
  }
  return false;
}

KeyTraps::Slot& KeyTraps::SlotOf(int keyNumber) {
  if (keyNumber < kFirstKeyTrap || keyNumber > kLastKeyTrap) {
    throw RunError(error::kIllegalFunctionCall);
  }
  return slots_[static_cast<size_t>(keyNumber - kFirstKeyTrap)];
}

void KeyTraps::QueueToServe(int keyNumber) {
  // A slot waits in the queue once, however often it was pressed.
  if (std::find(slotsToServe_.begin(), slotsToServe_.end(), keyNumber) == slotsToServe_.end()) {
    slotsToServe_.push_back(keyNumber);
  }
}

void KeyTraps::ServiceKeyboard() {
  std::lock_guard lock(slotMutex_);
  for (int keyNumber = kFirstKeyTrap; keyNumber <= kLastKeyTrap; ++keyNumber) {
    Slot& slot = SlotOf(keyNumber);
    if (!slot.pressed) continue;
    slot.pressed = false;
    if (slot.state == State::kOff) continue;
    slot.pending = true;
    if (slot.state == State::kOn) QueueToServe(keyNumber);
  }
}

void KeyTraps::ServeNext() {
  int keyNumber = 0;
  TrapHandler handler;
  {
    std::lock_guard lock(slotMutex_);
    if (slotsToServe_.empty()) return;
    keyNumber = slotsToServe_.front();
    slotsToServe_.pop_front();
    Slot& slot = SlotOf(keyNumber);
    slot.pending = false;
    slot.state = State::kHeld;
    handler = slot.handler;  // the handler may replace itself
  }
  // Left through an exception (the error trap, an end), the slot stays held.
  if (handler) handler();
  std::lock_guard lock(slotMutex_);
  Slot& slot = SlotOf(keyNumber);
  if (slot.state == State::kHeld) slot.state = State::kOn;
  if (slot.pending && slot.state == State::kOn) QueueToServe(keyNumber);
}

void KeyTraps::Define(int keyNumber, std::string_view twoByteCode) {
  std::lock_guard lock(slotMutex_);
  Slot& slot = SlotOf(keyNumber);
  if (twoByteCode.size() != 2) throw RunError(error::kIllegalFunctionCall);
  slot.shiftFlags = WithBothShifts(static_cast<uint8_t>(twoByteCode[0]));
  slot.scanCode = static_cast<uint8_t>(twoByteCode[1]);
  slot.defined = true;
}

void KeyTraps::SetHandler(int keyNumber, TrapHandler handler) {
  std::lock_guard lock(slotMutex_);
  SlotOf(keyNumber).handler = std::move(handler);
}

void KeyTraps::Enable(int keyNumber) {
  std::lock_guard lock(slotMutex_);
  Slot& slot = SlotOf(keyNumber);
  slot.state = State::kOn;
  if (slot.pending) QueueToServe(keyNumber);
}

}  // namespace zorbel
