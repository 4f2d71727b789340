#include <unistd.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/CommandLine.h"
#include "dialogue/Dialogue.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"
#include "host/DialogueNotices.h"
#include "host/DialogueStart.h"
#include "host/HostChanges.h"
#include "host/HostSignals.h"
#include "host/KittyKeyboard.h"
#include "host/PosixCommandHost.h"
#include "host/PosixFileSystem.h"
#include "host/PosixKeySource.h"
#include "host/PosixTerminal.h"
#include "host/RawMode.h"
#include "host/StandardStreams.h"
#include "keyboard/KeyDecoder.h"
#include "keyboard/KittyProtocolProbe.h"
#include "keyboard/TextKeyDecoder.h"
#include "runtime/ChannelTable.h"
#include "screen/MemoryTerminal.h"

namespace {

using namespace zorbel;

std::unique_ptr<InputDecoder> DecoderFor(bool inputIsTerminal, bool kittyKeyboard) {
  if (inputIsTerminal) {
    return std::make_unique<KeyDecoder>(kittyKeyboard ? KeyForms::kKittyProtocol
                                                      : KeyForms::kLegacy);
  }
  return std::make_unique<TextKeyDecoder>();
}

int RunOnHost(const ClosedStandardStreams& closed) {
  if (const auto refused = DialogueStartRefused(closed, STDOUT_FILENO, getenv("TERM"))) {
    WriteWhole(STDERR_FILENO, *refused + "\n");
    return exit_status::kFailure;
  }
  const bool inputIsTerminal = isatty(STDIN_FILENO) == 1;
  const bool outputIsTerminal = isatty(STDOUT_FILENO) == 1;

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
  std::unique_ptr<PosixTerminal> tty;
  LastScreenTerminal lastScreen;
  if (outputIsTerminal) {
    tty = std::make_unique<PosixTerminal>(STDOUT_FILENO, kitty.spoken ? kKittyKeyboardFlags : 0);
  }
  Terminal& terminal = tty ? static_cast<Terminal&>(*tty) : lastScreen;

  PosixFileSystem files;
  Dialogue dialogue(terminal, files, inputIsTerminal && outputIsTerminal);

  PosixKeySource reader(
      dialogue.keyboard(), STDIN_FILENO, DecoderFor(inputIsTerminal, kitty.spoken),
      signals.ReadFd(),
      [&rawMode, &tty](int signal) { AnswerHostChange(signal, rawMode, tty.get(), STDOUT_FILENO); },
      InterruptsThisThread(), kitty.typedAhead);
  const std::array<FileSystem::Handle, 4> ownPipes = {
      signals.PipeFds()[0], signals.PipeFds()[1], reader.WakePipeFds()[0], reader.WakePipeFds()[1]};
  dialogue.channels().RefuseHeldFiles(
      FilesHeldByTheDialogue(files, ownPipes, STDIN_FILENO, inputIsTerminal, STDOUT_FILENO));
  // Told once the keys are read raw, so that nothing typed after it is taken as a cooked line,
  // and with the reader serving the signals, so that a stop ends a wait for standard error.
  if (const auto notice = RedirectedScreenNotice(inputIsTerminal, outputIsTerminal))
    WriteUnlessStopped(files, STDERR_FILENO, *notice);

  const int status = dialogue.Run();

  // Handed back while the reader still interrupts a write to a terminal that stopped reading,
  // and so are the last writes: a stop then ends a wait for a standard output nobody reads.
  if (tty) tty->Restore();
  reader.LeaveInputUnread();
  rawMode.Restore();
  if (!outputIsTerminal) WriteUnlessStopped(files, STDOUT_FILENO, lastScreen.RenderText());
  if (tty) WriteUnlessStopped(files, STDOUT_FILENO, FinalScreenLeftReadable(*tty));
  // A stop caught after the program's own end ends it all the same: the last writes gave up
  // waiting for it.
  const int stop = HostSignals::TerminationSignal();
  if (stop != 0 && status < exit_status::kSignalBase) return exit_status::kSignalBase + stop;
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
      PosixCommandHost host(closed);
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
