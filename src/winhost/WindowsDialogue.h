#pragma once

namespace zorbel {

// The dialogue on the Windows console, started without arguments: its exit status.
int RunDialogueOnWindows();

}  // namespace zorbel
