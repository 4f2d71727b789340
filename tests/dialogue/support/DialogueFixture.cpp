#include "dialogue/support/DialogueFixture.h"

#include "codepage/Cp437.h"
#include "runtime/ProgramRunner.h"

namespace zorbel {

void DialogueFixture::TypeLine(std::string_view text) {
  for (char c : text)
    keyboard_.Deliver({static_cast<uint8_t>(c), 0, 0});
  keyboard_.Deliver(kEnterKey);
}

int DialogueFixture::Run() {
  keyboard_.EndInput();
  screen_.OpenScreen();
  return RunProgram(traps_, [this] { program_.Run(); });
}

void DialogueFixture::WriteFile(const std::string& name, std::string_view bytes) const {
  WriteWholeFile(PathOf(name), bytes);
}

std::string DialogueFixture::ReadFile(const std::string& name) const {
  return ReadWholeFile(PathOf(name));
}

bool DialogueFixture::Exists(const std::string& name) const {
  return FileExists(PathOf(name));
}

std::string DialogueFixture::Row(int row) const {
  std::string text = Cp437ToUtf8(screen_.RowText(row));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string DialogueFixture::Cells(int row, int first, int length) const {
  return screen_.RowText(row).substr(first - 1, length);
}

}  // namespace zorbel
