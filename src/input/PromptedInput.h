#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "error/TerminationRequested.h"
#include "screen/TextScreen.h"

namespace zorbel {

// Asks for one line at the cursor: the prompt, "? ", the line editor until Enter, and the scan
// into one item. A refused line, or an item that cannot be stored, says so and asks again
// below; nothing on the screen is erased and the caller's positioning is not repeated.
class PromptedInput {
 public:
  // Ends the program on Ctrl+C or Ctrl+Break, by throwing; it must not return.
  using BreakEnd = std::function<void()>;
  // Puts an accepted item into the caller's variable; std::bad_alloc when there is no room.
  using StoreItem = std::function<void(std::string_view item)>;

  PromptedInput(TextScreen& screen, BreakEnd breakEnd);

  // Returns once a line is accepted and stored in target, which keeps its value until then.
  // Afterwards the cursor stands, hidden, in column 1 of the row below the one where it stood
  // at Enter. InputEnded and TerminationRequested from the keyboard pass through unchanged.
  void Ask(std::string_view prompt, std::string& target);
  void Ask(std::string_view prompt, const StoreItem& store);

 private:
  void WritePrompt(std::string_view prompt);
  void ReportRefusal(std::string_view reason);

  TextScreen& screen_;
  BreakEnd breakEnd_;
};

}  // namespace zorbel
