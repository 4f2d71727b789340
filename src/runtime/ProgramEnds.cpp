// The ends of the program and the end sequence they share.

#include <thread>

#include "keyboard/KeyboardEvents.h"
#include "runtime/FatalReport.h"
#include "runtime/ProgramExit.h"
#include "runtime/TrapTable.h"

namespace zorbel {
namespace {

constexpr int kMostChannels = 255;
constexpr std::string_view kBreakText = "*Break*";
constexpr std::string_view kKeyWaitText = "Hit any key to return to system";

}  // namespace

void TrapTable::EndProgram() {
  errorNumber_ = 0;
  RunEndSequence({exit_status::kNormal, true, false});
}

void TrapTable::BreakEnd() {
  keyboard_.ClearQueue();
  errorNumber_ = kBreakCode;
  screen_.WriteScreenText(kBreakText);  // right after the typed text, where the editor left it
  RunEndSequence({exit_status::kNormal, true, false});
}

void TrapTable::FatalEnd(const RunError& failure) {
  WriteFatalReport(failure);
  errorNumber_ = failure.number();
  RunEndSequence({exit_status::kFailure, true, true});
}

void TrapTable::InputEndedEnd() {
  // Through the error trap this would send the dialogue round for ever; it ends the run.
  if (screen_.CursorPosition().column != 1) screen_.EndScreenLine();
  screen_.WriteScreenLine(RunErrorMessage(error::kInputPastEndOfFile));
  errorNumber_ = error::kInputPastEndOfFile;
  RunEndSequence({exit_status::kFailure, false, false});
}

void TrapTable::SignalEnd(int signal) {
  RunEndSequence({exit_status::kSignalBase + signal, false, false});
}

void TrapTable::WriteFatalReport(const RunError& failure) {
  TextScreen::Batch batch(screen_);
  screen_.EndScreenLine();
  for (char c : FatalReportText(failure))
    screen_.PutScreenChar(static_cast<uint8_t>(c));
  screen_.EndScreenLine();
}

void TrapTable::RunEndSequence(EndRules rules) {
  inErrorHandler_ = true;  // from here on no failure is trapped
  CloseChannelsForEnd(rules);
  WaitForKey(rules);
  screen_.CloseScreen();
  keyboard_.SetArrivalFilter(nullptr);
  throw ProgramExit{rules.status};
}

void TrapTable::CloseChannelsForEnd(EndRules& rules) {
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
      errorNumber_ = failure.number();
      if (rules.status == exit_status::kNormal) rules.status = exit_status::kFailure;
      if (rules.fatal) {
        CloseRemainingQuietly();
        return;
      }
      rules.fatal = true;
    }
  }
}

void TrapTable::CloseRemainingQuietly() {
  // Every failing close releases its channel, so this ends after one try per channel at most.
  for (int attempt = 0; attempt < kMostChannels; ++attempt) {
    try {
      channels_.CloseAllChannels();
      return;
    } catch (...) {
      // a failure or a given-up flush: that channel is released all the same
    }
  }
}

void TrapTable::WaitForKey(EndRules& rules) {
  if (!setting_.keyWait || !rules.keyWait || errorNumber_ == 0) return;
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
