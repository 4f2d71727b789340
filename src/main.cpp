#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/CommandLine.h"
#include "conversion/MainRoutine.h"
#include "conversion/ProgramText.h"
#include "host/HostCommand.h"
#include "host/HostFiles.h"
#include "host/HostSignals.h"
#include "host/KeyboardReader.h"
#include "host/KittyKeyboard.h"
#include "host/RawMode.h"
#include "host/StandardStreams.h"
#include "host/TerminalSizeQuery.h"
#include "host/TtyTerminal.h"
#include "input/PromptedInput.h"
#include "keyboard/KeyDecoder.h"
#include "keyboard/Keyboard.h"
#include "keyboard/KeyboardEvents.h"
#include "keyboard/KittyProtocolProbe.h"
#include "keyboard/TextKeyDecoder.h"
#include "runtime/ChannelTable.h"
#include "runtime/ProgramExit.h"
#include "runtime/ProgramRunner.h"
#include "runtime/TrapTable.h"
#include "screen/MemoryTerminal.h"
#include "screen/TextScreen.h"

namespace {

using namespace zorbel;

std::unique_ptr<InputDecoder> DecoderFor(bool inputIsTerminal, bool kittyKeyboard) {
  if (inputIsTerminal) {
    return std::make_unique<KeyDecoder>(kittyKeyboard ? KeyForms::kKittyProtocol
                                                      : KeyForms::kLegacy);
  }
  return std::make_unique<TextKeyDecoder>();
}

// The program's own descriptors that a typed name could reach (/proc/self/fd/N, /dev/stdout),
// as the channels must refuse them: writing into a pipe of its own would signal or stop the
// program, a redirected standard input that is a pipe carries the typed keys, and standard
// output as a file receives the final screen at the end.
HeldFiles FilesHeldBy(FileSystem& files, const HostSignals& signals, const KeyboardReader& reader,
                      bool inputIsTerminal) {
  HeldFiles held;
  const auto add = [&files](std::vector<FileIdentity>& to, int fd, auto takes) {
    const FileSystem::Looked file = files.FactsOfHandle(fd);
    if (file.error == 0 && takes(file.facts.kind)) to.push_back(file.facts.identity);
  };
  const auto any = [](FileKind) { return true; };
  for (const int fd : signals.PipeFds())
    add(held.anyMode, fd, any);
  for (const int fd : reader.WakePipeFds())
    add(held.anyMode, fd, any);
  if (!inputIsTerminal)
    add(held.anyMode, STDIN_FILENO, [](FileKind kind) { return kind == FileKind::kDevice; });
  add(held.forOutput, STDOUT_FILENO, [](FileKind kind) { return kind == FileKind::kRegular; });
  return held;
}

// A stop, a continue or a resize; runs on the keyboard reader's thread.
void AnswerHostChange(int signal, RawMode& rawMode, TtyTerminal* tty) {
  if (signal == SIGTSTP) {
    // A stopped program leaves the terminal as the shell expects it; SIGCONT takes it again.
    if (tty) tty->Suspend();
    rawMode.Suspend();
    kill(getpid(), SIGSTOP);
    return;
  }
  if (signal == SIGCONT) rawMode.Reapply();
  if (!tty) return;
  const std::optional<TerminalSize> size = QueryTerminalSize(STDOUT_FILENO);
  // A size the host cannot tell is taken as fitting: it was large enough at the start.
  tty->Repaint(!size || HoldsScreen(*size));
}

// A terminal that cannot place its cursor cannot show the screen.
bool TerminalIsDumb() {
  const char* term = getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

int RunOnHost(const ClosedStandardStreams& closed) {
  // The dialogue reads its keys from standard input and leaves its screen on standard output.
  for (const auto& [fd, message] : {std::pair{STDIN_FILENO, kStandardInputClosed},
                                    std::pair{STDOUT_FILENO, kStandardOutputClosed}}) {
    if (closed[static_cast<std::size_t>(fd)]) {
      WriteWhole(STDERR_FILENO, "zorbel: " + std::string(message) + "\n");
      return exit_status::kFailure;
    }
  }
  const bool inputIsTerminal = isatty(STDIN_FILENO) == 1;
  const bool outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  if (outputIsTerminal && TerminalIsDumb()) {
    WriteWhole(STDERR_FILENO, std::string(kTerminalWithoutCursorMessage) + "\n");
    return exit_status::kFailure;
  }
  if (outputIsTerminal) {
    const std::optional<TerminalSize> size = QueryTerminalSize(STDOUT_FILENO);
    if (!size || !HoldsScreen(*size)) {
      WriteWhole(STDERR_FILENO, std::string(kTerminalTooSmallMessage) + "\n");
      return exit_status::kFailure;
    }
  }

  // Declared in the order they are needed; destroyed in reverse, so the terminal is handed
  // back on every way out.
  HostSignals signals;
  // With standard input redirected the screen's terminal still must not echo typed keys or
  // turn them into signals.
  RawMode rawMode(inputIsTerminal ? STDIN_FILENO : STDOUT_FILENO,
                  inputIsTerminal ? RawMode::Use::kKeyboard : RawMode::Use::kScreenOnly);
  // Asked in raw mode, so that the answers neither echo nor wait for a line end.
  const KittyKeyboardStart kitty = inputIsTerminal && outputIsTerminal
                                       ? AskForKittyKeyboard(STDIN_FILENO, STDOUT_FILENO)
                                       : KittyKeyboardStart{};
  std::unique_ptr<TtyTerminal> tty;
  LastScreenTerminal lastScreen;
  if (outputIsTerminal) {
    tty = std::make_unique<TtyTerminal>(STDOUT_FILENO, kitty.spoken ? kKittyKeyboardFlags : 0);
  }
  Terminal& terminal = tty ? static_cast<Terminal&>(*tty) : lastScreen;

  Keyboard keyboard;
  TextScreen screen(terminal, keyboard);
  HostFiles files;
  ChannelTable channels(files);
  TrapTable traps(screen, keyboard, channels,
                  EndSetting{.keyWait = inputIsTerminal && outputIsTerminal});
  PromptedInput input(screen, [&traps] { traps.BreakEnd(); });
  MainRoutine program(screen, input, channels, traps);

  KeyboardReader reader(
      keyboard, STDIN_FILENO, DecoderFor(inputIsTerminal, kitty.spoken), signals.ReadFd(),
      [&rawMode, &tty](int signal) { AnswerHostChange(signal, rawMode, tty.get()); },
      [programThread = pthread_self()](int signal) { pthread_kill(programThread, signal); },
      kitty.typedAhead);
  channels.RefuseHeldFiles(FilesHeldBy(files, signals, reader, inputIsTerminal));

  screen.OpenScreen();
  const int status = RunProgram(traps, [&program] { program.Run(); });

  // Handed back while the reader still interrupts a write to a terminal that stopped reading.
  if (tty) tty->Restore();
  reader.Stop();
  rawMode.Restore();
  if (!outputIsTerminal) WriteWhole(STDOUT_FILENO, lastScreen.RenderText());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a descriptor of its own.
  const ClosedStandardStreams closed = MendClosedStandardStreams();
  // Caught here so that the terminal is handed back on the way out whatever went wrong: a
  // terminal or signal set-up the host refused, or a fault of the program itself.
  try {
    // Any argument is a command-line form, answered without the screen.
    if (argc > 1) {
      const std::vector<std::string_view> arguments(argv + 1, argv + argc);
      HostCommand host(closed);
      return RunCommandLine(arguments, host);
    }
    return RunOnHost(closed);
  } catch (const TerminationRequested& request) {
    // A stop that ended a wait no handler below was there for: a message to standard error.
    return exit_status::kSignalBase + request.signal;
  } catch (const std::exception& failure) {
    WriteWhole(STDERR_FILENO, std::string("zorbel: ") + failure.what() + "\n");
    return exit_status::kFailure;
  }
}
