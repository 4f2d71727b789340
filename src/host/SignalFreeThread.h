#pragma once

#include <functional>
#include <thread>

namespace zorbel {

// A thread started with every signal blocked, from its first instruction on: the signals the
// program catches must land on the thread whose waits they are to interrupt. The caller's own
// signal mask is as it was once this returns.
std::thread StartSignalFreeThread(std::function<void()> work);

}  // namespace zorbel
