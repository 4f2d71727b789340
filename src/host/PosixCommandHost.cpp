#include "host/PosixCommandHost.h"

#include <signal.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "host/SignalFreeThread.h"
#include "host/TerminalSizeQuery.h"

namespace zorbel {

PosixCommandHost::PosixCommandHost(ClosedStandardStreams closed)
    : signals_(HostSignals::Use::kCommandLine), files_(signals_.ReadFd()), closed_(closed) {
  // Reached through /proc/self/fd or /dev/fd, the pipe's bytes would be read as table data and a
  // stop signal lost.
  for (const int fd : signals_.PipeFds()) {
    const FileSystem::FactsResult pipe = files_.FactsOfHandle(fd);
    if (pipe.error == 0) held_.push_back(pipe.facts.identity);
  }
}

FileSystem::Handle PosixCommandHost::StandardInput() const {
  return STDIN_FILENO;
}

FileSystem::Handle PosixCommandHost::StandardOutput() const {
  return STDOUT_FILENO;
}

bool PosixCommandHost::StandardStreamClosed(StandardStream stream) const {
  return closed_[static_cast<std::size_t>(stream)];
}

void PosixCommandHost::WriteStandardError(std::string_view text) {
  // Not through the files: what a ready stream takes still goes out after a stop.
  WriteUnlessStopped(files_, STDERR_FILENO, text);
}

bool PosixCommandHost::StandardErrorIsTerminal() const {
  return ::isatty(STDERR_FILENO) == 1;
}

int PosixCommandHost::StandardErrorColumns() const {
  const std::optional<TerminalSize> size = QueryTerminalSize(STDERR_FILENO);
  return size ? size->columns : 0;
}

const std::atomic<int>& PosixCommandHost::StopSignal() const {
  return HostSignals::TerminationFlag();
}

int PosixCommandHost::BrokenPipeSignal() const {
  return SIGPIPE;
}

std::thread PosixCommandHost::StartWorker(std::function<void()> work) {
  return StartSignalFreeThread(std::move(work));
}

}  // namespace zorbel
