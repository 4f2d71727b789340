#include "runtime/KeyTraps.h"

#include <algorithm>
#include <utility>

#include "error/RunError.h"

namespace zorbel {
namespace {

constexpr uint32_t kTrapped = 1u << 16;

uint32_t TrappedKey(uint8_t shiftFlags, uint8_t scanCode) {
  return kTrapped | uint32_t{shiftFlags} << 8 | scanCode;
}

uint16_t BitOf(size_t index) {
  return static_cast<uint16_t>(1u << index);
}

// Insert, alone or with a shift key, does not end a pause; on a PC it is a shift key too.
bool IsInsertKey(const KeyPress& key) {
  constexpr uint8_t kAltIns = 162;
  return key.character == 0 &&
         (key.scanCode == scan::kIns || key.scanCode == scan::kCtrlIns || key.scanCode == kAltIns);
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
  // Nothing can end a pause any more.
  keyboard_.Hold(false);
}

bool KeyTraps::TakePauseKeys(const KeyPress& key) {
  if (pausing_) {
    // The pause key again, or Insert, keeps it; the key that ends it is taken with it.
    if (!IsPauseKey(key) && !IsInsertKey(key)) {
      pausing_ = false;
      keyboard_.Hold(false);
    }
    return true;
  }
  if (!IsPauseKey(key)) return false;
  pausing_ = true;
  keyboard_.Hold(true);
  return true;
}

bool KeyTraps::TakeTrappedKey(const KeyPress& key) {
  if (TakePauseKeys(key)) return true;
  const uint32_t pressedKey = TrappedKey(WithBothShifts(key.shiftFlags), key.scanCode);
  for (size_t i = 0; i < kSlots; ++i) {
    if (trappedKeys_[i].load(std::memory_order_acquire) == pressedKey) {
      pressed_.fetch_or(BitOf(i), std::memory_order_release);
      return true;
    }
  }
  return false;
}

void KeyTraps::RaiseBadKeyNumber() {
  throw RunError(error::kIllegalFunctionCall);
}

void KeyTraps::PublishKey(size_t index) {
  const Slot& slot = slots_[index];
  const bool trapped = slot.defined && slot.state != State::kOff;
  trappedKeys_[index].store(trapped ? TrappedKey(slot.shiftFlags, slot.scanCode) : 0,
                            std::memory_order_release);
}

void KeyTraps::QueueToServe(int keyNumber) {
  // A slot waits in the queue once, however often it was pressed.
  if (std::find(slotsToServe_.begin(), slotsToServe_.end(), keyNumber) == slotsToServe_.end()) {
    slotsToServe_.push_back(keyNumber);
  }
}

void KeyTraps::TakePresses() {
  const uint16_t pressed = pressed_.exchange(0, std::memory_order_acquire);
  for (size_t i = 0; i < kSlots; ++i) {
    Slot& slot = slots_[i];
    if ((pressed & BitOf(i)) == 0 || slot.state == State::kOff) continue;
    slot.pending = true;
    if (slot.state == State::kOn) QueueToServe(kFirstKeyTrap + static_cast<int>(i));
  }
}

void KeyTraps::ServeFirst() {
  const int keyNumber = slotsToServe_.front();
  slotsToServe_.pop_front();
  Slot& slot = slots_[IndexOf(keyNumber)];
  slot.pending = false;
  slot.state = State::kHeld;  // still trapped: the keyboard side sees no change
  // The handler may replace itself; left through an exception (the error trap, an end), the
  // slot stays held.
  const TrapHandler handler = slot.handler;
  if (handler) handler();
  if (slot.state == State::kHeld) slot.state = State::kOn;
  if (slot.pending && slot.state == State::kOn) QueueToServe(keyNumber);
}

void KeyTraps::Redefine(int keyNumber, std::string_view twoByteCode) {
  const size_t index = IndexOf(keyNumber);
  if (twoByteCode.size() != 2) throw RunError(error::kIllegalFunctionCall);
  Slot& slot = slots_[index];
  slot.shiftFlags = WithBothShifts(static_cast<uint8_t>(twoByteCode[0]));
  slot.scanCode = static_cast<uint8_t>(twoByteCode[1]);
  slot.defined = true;
  PublishKey(index);
}

void KeyTraps::TurnOn(int keyNumber) {
  const size_t index = IndexOf(keyNumber);
  Slot& slot = slots_[index];
  const bool wasOff = slot.state == State::kOff;
  slot.state = State::kOn;
  if (wasOff) PublishKey(index);
  if (slot.pending) QueueToServe(keyNumber);
}

}  // namespace zorbel
