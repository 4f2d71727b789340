#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "keyboard/InputDecoder.h"
#include "platform/KeySink.h"

namespace zorbel {

// The keyboard thread: reads standard input as bytes arrive, decodes them and delivers each key
// press to the keyboard (its arrival filter runs on this thread), and turns the caught signals
// into what they mean for the program:
//   SIGINT            the Ctrl+Break key press;
//   SIGWINCH, SIGCONT, SIGTSTP
//                     the host-change handler (repaint; after SIGCONT also raw mode again;
//                     SIGTSTP: hand the terminal back and stop);
//   any other         a termination request to the keyboard (SIGTERM, SIGHUP, SIGQUIT and the
//                     other terminating signals of HostSignals).
// At the end of the input, after a last pending key, the keyboard learns that input has ended;
// signals are still served after that. A terminal input that ends or fails with EIO has hung
// up: that is a termination request for SIGHUP. From a termination request on, the interrupter
// is called every kInterruptInterval, so that a host call the program's thread waits in (begun
// just after the signal, or never interrupted at all) returns. The thread sleeps in poll()
// between events and blocks every signal, so that they land on the program's thread.
class PosixKeySource {
 public:
  // Runs on the reader's thread with the signal number; must not throw.
  using HostChangeHandler = std::function<void(int signal)>;
  // Runs on the reader's thread with the terminating signal; must not throw.
  using Interrupter = std::function<void(int signal)>;

  static constexpr std::chrono::milliseconds kInterruptInterval{100};

  // Starts the thread. inputFd and signalFd stay owned by the caller and must outlive the
  // reader; signalFd -1 means no signals (else HostSignals::ReadFd()). typedAhead: bytes read
  // from the input before the reader started, decoded first. Throws std::system_error when the
  // thread's stop pipe cannot be made.
  PosixKeySource(KeySink& keyboard, int inputFd, std::unique_ptr<InputDecoder> decoder,
                 int signalFd = -1, HostChangeHandler onHostChange = {},
                 Interrupter interruptProgram = {}, std::string typedAhead = {});
  ~PosixKeySource();

  PosixKeySource(const PosixKeySource&) = delete;
  PosixKeySource& operator=(const PosixKeySource&) = delete;

  // Wakes the thread and joins it; keys not yet read stay unread. Further calls do nothing.
  void Stop();

  // From the return on, the input is read no more while signals are still served: for the
  // program's last writes, which follow the terminal's hand-back and which a stop must still end,
  // so that nothing typed for the shell meanwhile is taken. Before raw mode is handed back, so
  // that no read is left waiting for a whole line.
  void LeaveInputUnread();

  // Both ends of the thread's wake pipe, which no file channel may open.
  std::array<int, 2> WakePipeFds() const noexcept { return {stopReadFd_, stopWriteFd_}; }

 private:
  void Run();
  // Each returns false when its fd is done with.
  bool ReadInput();
  void Decode(std::string_view bytes);
  bool ServeSignals();
  void SettleDeadline(InputDecoder::Clock::time_point now);
  int PollTimeout(InputDecoder::Clock::time_point now) const;
  void EndInput();
  void RequestTermination(int signal);
  void InterruptWhenDue(InputDecoder::Clock::time_point now);

  KeySink& keyboard_;
  const int inputFd_;
  const int signalFd_;
  std::unique_ptr<InputDecoder> decoder_;
  HostChangeHandler onHostChange_;
  Interrupter interruptProgram_;
  std::string typedAhead_;
  const bool inputIsTerminal_;
  std::mutex inputMutex_;
  bool inputLeft_ = false;  // under inputMutex_
  int terminationSignal_ = 0;
  InputDecoder::Clock::time_point nextInterrupt_;
  int stopReadFd_ = -1;
  int stopWriteFd_ = -1;
  std::thread thread_;
};

}  // namespace zorbel
