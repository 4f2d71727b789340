#include "input/PromptedInput.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "error/RunError.h"
#include "input/LineEditor.h"
#include "input/LineScan.h"

namespace zorbel {
namespace {

constexpr std::string_view kRedoFromStart = "Redo from start";

}  // namespace

PromptedInput::PromptedInput(TextScreen& screen, BreakEnd breakEnd)
    : screen_(screen), breakEnd_(std::move(breakEnd)) {}

void PromptedInput::Ask(std::string_view prompt, std::string& target) {
  Ask(prompt, [&target](std::string_view item) { target.assign(item); });
}

void PromptedInput::Ask(std::string_view prompt, const StoreItem& store) {
  for (;;) {
    WritePrompt(prompt);
    LineEditor editor(screen_);
    if (editor.Edit() == EditEnd::kBreak) {
      breakEnd_();
      throw std::logic_error("the break end returned to the prompt");
    }
    TextScreen::Batch batch(screen_);
    screen_.EndScreenLine();
    const std::optional<std::string_view> item = LineScan(editor.line().text);
    if (!item) {
      ReportRefusal({});
      continue;
    }
    try {
      store(*item);
      return;
    } catch (const std::bad_alloc&) {
      ReportRefusal(RunErrorMessage(error::kOutOfStringSpace));
    }
  }
}

void PromptedInput::WritePrompt(std::string_view prompt) {
  TextScreen::Batch batch(screen_);
  screen_.WriteScreenText(prompt);
  screen_.PutScreenChar('?');
  screen_.PutScreenChar(' ');
}

// The reason, when there is one, stands on the row where "Redo from start" would have stood.
void PromptedInput::ReportRefusal(std::string_view reason) {
  screen_.EndScreenLine();
  if (!reason.empty()) screen_.WriteScreenLine(reason);
  screen_.WriteScreenLine(kRedoFromStart);
}

}  // namespace zorbel
