#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "error/TerminationRequested.h"
#include "keyboard/KeyboardEvents.h"
#include "platform/KeyPress.h"
#include "platform/KeySink.h"

namespace zorbel {

// The keyboard queue. Whatever reads the host (the reader thread, or a test) delivers key
// presses; each passes the arrival filter first, and only the keys it leaves reach the queue.
// The program's thread takes them out. Safe to deliver from another thread.
class Keyboard : public KeySink {
 public:
  // Returns true when it takes the key: the key then never reaches the queue.
  using ArrivalFilter = std::function<bool(const KeyPress&)>;

  void SetArrivalFilter(ArrivalFilter filter);

  // Host side.
  void Deliver(const KeyPress& key) override;
  void EndInput() override;
  void RequestTermination(int signal) override;

  // Program side. KeyWaiting costs no system call. Both throw TerminationRequested once a
  // terminating signal arrived; ReadKey waits for a key and throws InputEnded when the input
  // has ended and the queue is empty.
  bool KeyWaiting() const;
  KeyPress ReadKey();
  void ClearQueue();

  // The pause, set by the arrival filter (and safe from it). It holds only WaitWhileHeld: the
  // keys queued before it stay there for KeyWaiting and ReadKey, so that a poll still sees them.
  void Hold(bool held);
  // Returns once no pause holds the keyboard, at once when none does; throws
  // TerminationRequested as ReadKey does. Costs no lock while nothing holds it.
  void WaitWhileHeld() {
    if (held_.load(std::memory_order_acquire)) WaitOutHold();
  }

 private:
  void ThrowIfTerminating() const;
  void WaitOutHold();

  std::mutex filterMutex_;
  ArrivalFilter filter_;

  mutable std::mutex queueMutex_;
  std::condition_variable arrived_;
  std::deque<KeyPress> queue_;
  std::atomic<std::size_t> queued_{0};
  std::atomic<bool> inputEnded_{false};
  std::atomic<bool> held_{false};
  std::atomic<int> terminationSignal_{0};
};

}  // namespace zorbel
