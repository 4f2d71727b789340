#pragma once

#include <chrono>
#include <string>

namespace zorbel {

// What the start learnt of the terminal's keyboard.
struct KittyKeyboardStart {
  bool spoken = false;     // it answered the kitty keyboard protocol's query
  std::string typedAhead;  // the keys typed during the wait, as the terminal sent them
};

// How long the start waits for a terminal that answers nothing.
inline constexpr std::chrono::milliseconds kKittyKeyboardWait{200};

// Asks the terminal on outFd whether it speaks the kitty keyboard protocol and reads the answers
// from inFd, both the one terminal, in raw mode. The device attributes, which every terminal
// answers, end the wait; `wait` bounds it for one that answers nothing, and an answer begun
// within it is read to its end for KittyProtocolProbe::kAnswerEndWait more.
KittyKeyboardStart AskForKittyKeyboard(int inFd, int outFd,
                                       std::chrono::milliseconds wait = kKittyKeyboardWait);

}  // namespace zorbel
