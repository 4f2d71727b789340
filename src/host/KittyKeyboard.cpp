#include "host/KittyKeyboard.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "host/PosixFileSystem.h"
#include "keyboard/KittyProtocolProbe.h"

namespace zorbel {

KittyKeyboardStart AskForKittyKeyboard(int inFd, int outFd, std::chrono::milliseconds wait) {
  using Clock = KittyProtocolProbe::Clock;
  WriteWhole(outFd, KittyProtocolProbe::kQuery);
  KittyProtocolProbe probe(Clock::now(), wait);
  while (!probe.Finished()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(probe.Deadline() - Clock::now());
    if (left.count() <= 0) break;
    pollfd ready{inFd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    // A caught signal waits in its pipe for the keyboard reader; the wait goes on.
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    std::array<char, 256> buffer;
    const ssize_t got = read(inFd, buffer.data(), buffer.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // The end of the input, or its failure, is the reader's to find.
    if (got <= 0) break;
    probe.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  return KittyKeyboardStart{probe.ProtocolSpoken(), probe.TakeTyped()};
}

}  // namespace zorbel
