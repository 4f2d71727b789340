#include "keyboard/Keyboard.h"

namespace zorbel {

void Keyboard::SetArrivalFilter(ArrivalFilter filter) {
  std::lock_guard lock(filterMutex_);
  filter_ = std::move(filter);
}

void Keyboard::Deliver(const KeyPress& key) {
  {
    std::lock_guard lock(filterMutex_);
    if (filter_ && filter_(key)) return;
  }
  std::lock_guard lock(queueMutex_);
  queue_.push_back(key);
  queued_.store(queue_.size(), std::memory_order_release);
  arrived_.notify_all();
}

void Keyboard::EndInput() {
  std::lock_guard lock(queueMutex_);
  inputEnded_.store(true, std::memory_order_release);
  arrived_.notify_all();
}

void Keyboard::RequestTermination(int signal) {
  std::lock_guard lock(queueMutex_);
  // The first request says how the program ends.
  int none = 0;
  terminationSignal_.compare_exchange_strong(none, signal, std::memory_order_acq_rel);
  arrived_.notify_all();
}

void Keyboard::ThrowIfTerminating() const {
  if (int signal = terminationSignal_.load(std::memory_order_acquire); signal != 0) {
    throw TerminationRequested{signal};
  }
}

bool Keyboard::KeyWaiting() const {
  ThrowIfTerminating();
  return queued_.load(std::memory_order_acquire) != 0;
}

KeyPress Keyboard::ReadKey() {
  std::unique_lock lock(queueMutex_);
  arrived_.wait(lock, [this] {
    return !queue_.empty() || inputEnded_.load(std::memory_order_relaxed) ||
           terminationSignal_.load(std::memory_order_relaxed) != 0;
  });
  ThrowIfTerminating();
  if (queue_.empty()) throw InputEnded{};
  KeyPress key = queue_.front();
  queue_.pop_front();
  queued_.store(queue_.size(), std::memory_order_release);
  return key;
}

void Keyboard::Hold(bool held) {
  std::lock_guard lock(queueMutex_);
  held_.store(held, std::memory_order_release);
  arrived_.notify_all();
}

void Keyboard::WaitOutHold() {
  std::unique_lock lock(queueMutex_);
  arrived_.wait(lock, [this] {
    return !held_.load(std::memory_order_relaxed) ||
           terminationSignal_.load(std::memory_order_relaxed) != 0;
  });
  ThrowIfTerminating();
}

void Keyboard::ClearQueue() {
  std::lock_guard lock(queueMutex_);
  queue_.clear();
  queued_.store(0, std::memory_order_release);
}

}  // namespace zorbel
