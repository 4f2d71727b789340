#include "runtime/TrapTable.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zorbel {
namespace {

constexpr int kLowestTrappableError = 1;
constexpr int kHighestTrappableError = 255;

// A definition with either Shift bit holds both, and so does every key compared with it.
uint8_t WithBothShifts(uint8_t flags) {
  return (flags & shift::kShift) != 0 ? static_cast<uint8_t>(flags | shift::kShift) : flags;
}

}  // namespace

TrapTable::TrapTable(TextScreen& screen, Keyboard& keyboard, ChannelTable& channels,
                     EndSetting setting)
    : screen_(screen), keyboard_(keyboard), channels_(channels), setting_(setting) {
  keyboard_.SetArrivalFilter([this](const KeyPress& key) { return TakeTrappedKey(key); });
}

TrapTable::~TrapTable() {
  keyboard_.SetArrivalFilter(nullptr);
}

// --- Error trap ---

void TrapTable::ArmErrorTrap(TrapHandler handler) {
  errorHandler_ = std::move(handler);
}

void TrapTable::ContinueAfterError() {
  errorNumber_ = 0;
  inErrorHandler_ = false;
}

void TrapTable::RaiseRunError(int number, SourcePlace where) {
  throw RunError(number, where);
}

bool TrapTable::TakesRunError(const RunError& failure) const {
  return failure.number() >= kLowestTrappableError && failure.number() <= kHighestTrappableError &&
         errorHandler_ && !inErrorHandler_;
}

void TrapTable::RunWithResumePoint(const std::function<void()>& body) {
  for (;;) {
    try {
      body();
      return;
    } catch (const RunError& failure) {
      if (!TakesRunError(failure)) FatalEnd(failure);
      RunErrorHandler(failure);
    }
  }
}

void TrapTable::RunErrorHandler(const RunError& failure) {
  errorNumber_ = failure.number();
  inErrorHandler_ = true;
  const TrapHandler handler = errorHandler_;  // the handler may arm the trap again
  try {
    handler();
  } catch (const RunError& second) {
    FatalEnd(second);
  }
  if (inErrorHandler_) {
    throw std::logic_error("the error handler returned without ContinueAfterError");
  }
}

// --- Key traps ---

bool TrapTable::TakeTrappedKey(const KeyPress& key) {
  const uint8_t flags = WithBothShifts(key.shiftFlags);
  std::lock_guard lock(slotMutex_);
  for (KeyTrapSlot& slot : slots_) {
    if (slot.defined && slot.state != KeyTrapState::kOff && slot.shiftFlags == flags &&
        slot.scanCode == key.scanCode) {
      slot.pressed = true;
      return true;
    }
  }
  return false;
}

size_t TrapTable::SlotIndex(int keyNumber) {
  if (keyNumber < kFirstKeyTrap || keyNumber > kLastKeyTrap) {
    throw RunError(error::kIllegalFunctionCall);
  }
  return static_cast<size_t>(keyNumber - kFirstKeyTrap);
}

KeyTrapSlot& TrapTable::SlotOf(int keyNumber) {
  return slots_[SlotIndex(keyNumber)];
}

void TrapTable::QueueToServe(int keyNumber) {
  // A slot waits in the queue once, however often it was pressed.
  if (std::find(slotsToServe_.begin(), slotsToServe_.end(), keyNumber) == slotsToServe_.end()) {
    slotsToServe_.push_back(keyNumber);
  }
}

void TrapTable::ServiceKeyboard() {
  std::lock_guard lock(slotMutex_);
  for (int keyNumber = kFirstKeyTrap; keyNumber <= kLastKeyTrap; ++keyNumber) {
    KeyTrapSlot& slot = SlotOf(keyNumber);
    if (!slot.pressed) continue;
    slot.pressed = false;
    if (slot.state == KeyTrapState::kOff) continue;
    slot.pending = true;
    if (slot.state == KeyTrapState::kOn) QueueToServe(keyNumber);
  }
}

void TrapTable::PollTraps() {
  ServiceKeyboard();
  if (inErrorHandler_) return;
  int keyNumber = 0;
  TrapHandler handler;
  {
    std::lock_guard lock(slotMutex_);
    if (slotsToServe_.empty()) return;
    keyNumber = slotsToServe_.front();
    slotsToServe_.pop_front();
    KeyTrapSlot& slot = SlotOf(keyNumber);
    slot.pending = false;
    slot.state = KeyTrapState::kHeld;
    handler = slot.handler;  // the handler may replace itself
  }
  // Left through an exception (the error trap, an end), the slot stays held.
  if (handler) handler();
  std::lock_guard lock(slotMutex_);
  KeyTrapSlot& slot = SlotOf(keyNumber);
  if (slot.state == KeyTrapState::kHeld) slot.state = KeyTrapState::kOn;
  if (slot.pending && slot.state == KeyTrapState::kOn) QueueToServe(keyNumber);
}

void TrapTable::DefineKeyTrap(int keyNumber, std::string_view twoByteCode) {
  std::lock_guard lock(slotMutex_);
  KeyTrapSlot& slot = SlotOf(keyNumber);
  if (twoByteCode.size() != 2) throw RunError(error::kIllegalFunctionCall);
  slot.shiftFlags = WithBothShifts(static_cast<uint8_t>(twoByteCode[0]));
  slot.scanCode = static_cast<uint8_t>(twoByteCode[1]);
  slot.defined = true;
}

void TrapTable::SetKeyTrapHandler(int keyNumber, TrapHandler handler) {
  std::lock_guard lock(slotMutex_);
  SlotOf(keyNumber).handler = std::move(handler);
}

void TrapTable::EnableKeyTrap(int keyNumber) {
  std::lock_guard lock(slotMutex_);
  KeyTrapSlot& slot = SlotOf(keyNumber);
  slot.state = KeyTrapState::kOn;
  if (slot.pending) QueueToServe(keyNumber);
}

KeyTrapSlot TrapTable::Slot(int keyNumber) const {
  std::lock_guard lock(slotMutex_);
  return slots_[SlotIndex(keyNumber)];
}

std::vector<int> TrapTable::SlotsToServe() const {
  std::lock_guard lock(slotMutex_);
  return {slotsToServe_.begin(), slotsToServe_.end()};
}

}  // namespace zorbel
