#include "host/HostCommand.h"

#include <signal.h>
#include <unistd.h>

#include <utility>

#include "host/SignalFreeThread.h"

namespace zorbel {

HostCommand::HostCommand() : signals_(HostSignals::Use::kCommandLine), files_(signals_.ReadFd()) {}

FileSystem::Handle HostCommand::StandardInput() const {
  return STDIN_FILENO;
}

FileSystem::Handle HostCommand::StandardOutput() const {
  return STDOUT_FILENO;
}

void HostCommand::WriteStandardError(std::string_view text) {
  // Not through the files: a message still goes out after a stop.
  WriteWhole(STDERR_FILENO, text);
}

bool HostCommand::StandardErrorIsTerminal() const {
  return ::isatty(STDERR_FILENO) == 1;
}

const std::atomic<int>& HostCommand::StopSignal() const {
  return HostSignals::TerminationFlag();
}

int HostCommand::BrokenPipeSignal() const {
  return SIGPIPE;
}

std::thread HostCommand::StartWorker(std::function<void()> work) {
  return StartSignalFreeThread(std::move(work));
}

}  // namespace zorbel
