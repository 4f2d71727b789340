#include "runtime/ProgramEnds.h"

#include <thread>

#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"
#include "keyboard/KeyboardEvents.h"
#include "runtime/FatalReport.h"
#include "runtime/ProgramExit.h"

namespace zorbel {
namespace {

// The break end's error number: not 0, and no number a RunError carries.
constexpr int kBreakCode = -1;
constexpr std::string_view kBreakText = "*Break*";
constexpr std::string_view kKeyWaitText = "Hit any key to return to system";

}  // namespace

ProgramEnds::ProgramEnds(TextScreen& screen, Keyboard& keyboard, ChannelTable& channels,
                         KeyTraps& keyTraps, EndSetting setting)
    : screen_(screen),
      keyboard_(keyboard),
      channels_(channels),
      keyTraps_(keyTraps),
      setting_(setting) {}

void ProgramEnds::EndProgram() {
  RunEndSequence(
      {.errorNumber = 0, .status = exit_status::kNormal, .keyWait = true, .fatal = false});
}

void ProgramEnds::BreakEnd() {
  keyboard_.ClearQueue();
  screen_.WriteScreenText(kBreakText);  // right after the typed text, where the editor left it
  RunEndSequence(
      {.errorNumber = kBreakCode, .status = exit_status::kNormal, .keyWait = true, .fatal = false});
}

void ProgramEnds::FatalEnd(const RunError& failure) {
  WriteFatalReport(failure);
  RunEndSequence({.errorNumber = failure.number(),
                  .status = exit_status::kFailure,
                  .keyWait = true,
                  .fatal = true});
}

void ProgramEnds::InputEndedEnd() {
  // Through the error trap this would send the dialogue round for ever; it ends the run.
  if (screen_.CursorPosition().column != 1) screen_.EndScreenLine();
  screen_.WriteScreenLine(RunErrorMessage(error::kInputPastEndOfFile));
  RunEndSequence({.errorNumber = error::kInputPastEndOfFile,
                  .status = exit_status::kFailure,
                  .keyWait = false,
                  .fatal = false});
}

void ProgramEnds::SignalEnd(int signal) {
  RunEndSequence({.errorNumber = 0,
                  .status = exit_status::kSignalBase + signal,
                  .keyWait = false,
                  .fatal = false});
}

void ProgramEnds::WriteFatalReport(const RunError& failure) {
  TextScreen::Batch batch(screen_);
  screen_.EndScreenLine();
  for (char c : FatalReportText(failure))
    screen_.PutScreenChar(static_cast<uint8_t>(c));
  screen_.EndScreenLine();
}

// No failure from here on reaches the error trap: the close catches its own, and the sequence
// is left only by ProgramExit, which no trap takes.
void ProgramEnds::RunEndSequence(EndRules rules) {
  CloseChannelsForEnd(rules);
  WaitForKey(rules);
  screen_.CloseScreen();
  keyTraps_.Detach();
  throw ProgramExit{rules.status};
}

void ProgramEnds::CloseChannelsForEnd(EndRules& rules) {
  for (;;) {
    try {
      channels_.CloseAllChannels();
      return;
    } catch (const TerminationRequested& request) {
      // A flush that waited (a FIFO nobody reads) was given up: the end is now the signal's.
      rules.status = exit_status::kSignalBase + request.signal;
    } catch (const RunError& failure) {
      // A failure here cannot be trapped: it turns this end into the fatal end, whose own
      // close then finishes the job. A failure in that close is reported and ends the run.
      WriteFatalReport(failure);
      rules.errorNumber = failure.number();
      if (rules.status == exit_status::kNormal) rules.status = exit_status::kFailure;
      if (rules.fatal) {
        CloseRemainingQuietly();
        return;
      }
      rules.fatal = true;
    }
  }
}

void ProgramEnds::CloseRemainingQuietly() {
  // Every failing close releases its channel, so this ends after one try per channel at most.
  for (int attempt = 0; attempt < ChannelTable::kHighestChannel; ++attempt) {
    try {
      channels_.CloseAllChannels();
      return;
    } catch (...) {
      // a failure or a given-up flush: that channel is released all the same
    }
  }
}

void ProgramEnds::WaitForKey(EndRules& rules) {
  if (!setting_.keyWait || !rules.keyWait || rules.errorNumber == 0) return;
  screen_.EndScreenLine();
  screen_.WriteScreenText(kKeyWaitText);
  std::this_thread::sleep_for(setting_.pause);
  keyboard_.ClearQueue();  // keys typed before the message do not answer it
  try {
    keyboard_.ReadKey();
  } catch (const TerminationRequested& request) {
    rules.status = exit_status::kSignalBase + request.signal;
    return;
  } catch (const InputEnded&) {
    return;
  }
  screen_.EndScreenLine();
}

}  // namespace zorbel
