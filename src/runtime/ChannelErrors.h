#pragma once

namespace zorbel {

// Which run-time error a channel operation raises for a host error number (errno).

// What the channel layer was doing when the host reported an error; the same error number can
// mean different run-time errors in different steps.
enum class HostStep {
  kOpenInput,       // opening an existing file for reading
  kOpenOutput,      // opening an existing file for writing
  kCreate,          // creating a missing output file
  kTransferDisk,    // reading, writing, cutting or closing a disk file
  kTransferDevice,  // the same on a character device or FIFO
};

// The run-time error number for a host error number (errno) met in a step.
int RunErrorForHostError(int hostError, HostStep step) noexcept;

// A write refused for want of room counts as a write that accepted fewer bytes than handed.
bool IsMediumFull(int hostError) noexcept;

}  // namespace zorbel
