// The line editor fed any key presses from any starting place: no crash, the text never over 255
// codes and never holding code 0, the cursor inside the text, every cell and the screen's cursor
// inside 80 x 25, checked at every screen update.

#include "FuzzCheck.h"
#include "input/LineEditor.h"
#include "keyboard/Keyboard.h"
#include "screen/TextScreen.h"

namespace zorbel::fuzz {
namespace {

// Keys a PC keyboard gives that the editor acts on, so that the engine meets them often; any
// other byte is taken as a raw (character, scan code, flags) triple.
constexpr KeyPress kNamedKeys[] = {
    {13, 28, 0},
    {8, 14, 0},
    {0, scan::kDel, shift::kExtended},
    {0, scan::kLeft, 0},
    {0, scan::kRight, 0},
    {0, scan::kHome, 0},
    {0, scan::kEnd, 0},
    {0, scan::kIns, 0},
    {0, scan::kCtrlEnd, shift::kCtrl},
    {0, scan::kCtrlLeft, shift::kCtrl},
    {0, scan::kCtrlRight, shift::kCtrl},
    {9, 15, 0},
    {27, 1, 0},
    {3, 46, shift::kCtrl},
    {0, scan::kUp, 0},
    {0, scan::kDown, 0},
    {2, 48, shift::kCtrl},
    {6, 33, shift::kCtrl},
    {5, 18, shift::kCtrl},
    {11, 37, shift::kCtrl},
};
constexpr uint8_t kNamedKeyCount = sizeof kNamedKeys / sizeof kNamedKeys[0];

class CheckingTerminal : public Terminal {
 public:
  void Watch(const LineEditor* editor) { editor_ = editor; }

  void Present(const ScreenImage& image, const ScreenDamage& damage) override {
    Require(damage.scrolledRows() >= 0, "rows scroll up only");
    Require(image.cursorRow >= 1 && image.cursorRow <= kScreenRows, "the cursor row is 1-25");
    Require(image.cursorColumn >= 1 && image.cursorColumn <= kScreenColumns,
            "the cursor column is 1-80");
    if (editor_ == nullptr) return;
    const EditLine& line = editor_->line();
    Require(line.text.size() <= EditLine::kMaxLength, "the text holds 255 codes at most");
    Require(line.cursor <= line.text.size(), "the cursor stays inside the text");
    Require(line.pending.size() <= EditLine::kMaxPending, "pending characters are bounded");
    Require(line.text.find('\0') == std::string::npos, "the text holds codes 1-255");
  }
  void Bell() override {}

 private:
  const LineEditor* editor_ = nullptr;
};

}  // namespace
}  // namespace zorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  InputBytes input(data, size);
  CheckingTerminal terminal;
  Keyboard keyboard;
  TextScreen screen(terminal, keyboard);
  screen.MoveCursor(input.Take() % kScreenRows + 1, input.Take() % kScreenColumns + 1);
  while (!input.Empty()) {
    const uint8_t choice = input.Take();
    if (choice < kNamedKeyCount) {
      keyboard.Deliver(kNamedKeys[choice]);
    } else if (choice < 0xF0) {
      keyboard.Deliver({choice, 0, 0});  // a character key
    } else {
      const uint8_t character = input.Take();
      const uint8_t scanCode = input.Take();
      keyboard.Deliver({character, scanCode, input.Take()});
    }
  }
  keyboard.EndInput();
  // One line after another, as prompts ask, until the keys run out; each starts where the last
  // one left the cursor.
  while (keyboard.KeyWaiting()) {
    LineEditor editor(screen);
    terminal.Watch(&editor);
    try {
      editor.Edit();
    } catch (const InputEnded&) {
      terminal.Watch(nullptr);
      break;
    }
    terminal.Watch(nullptr);
    const EditLine& line = editor.line();
    Require(line.text.size() <= EditLine::kMaxLength, "the text holds 255 codes at most");
    Require(line.cursor <= line.text.size(), "the cursor stays inside the text");
    Require(line.pending.empty(), "an ended edit has entered every typed character");
  }
  return 0;
}
