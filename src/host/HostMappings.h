#pragma once

#include <signal.h>

#include <atomic>
#include <cstddef>

namespace zorbel {

// Keeps a file cut short under one of the host's mappings from ending the program. While a
// MappingGuard lives, a SIGBUS inside a window that HostFiles mapped maps a page of zeros over
// the lost page and raises the flag CutShortFlag(); the read then goes on, and the reader asks
// the flag after each record. A SIGBUS anywhere else ends the program as it would have.
// One at a time per process; the disposition found comes back at destruction.
class MappingGuard {
 public:
  // Throws std::system_error when the handler cannot be installed, std::logic_error when
  // another MappingGuard is alive. Lowers the flag.
  MappingGuard();
  ~MappingGuard();

  MappingGuard(const MappingGuard&) = delete;
  MappingGuard& operator=(const MappingGuard&) = delete;

 private:
  struct sigaction previous_ {};
};

// Raised by the handler, lowered only when a MappingGuard is made.
const std::atomic<bool>& CutShortFlag() noexcept;

// The windows the handler may mend: a range of whole pages, from a page's start. A few live at
// once; false when every place is taken (the caller then does without the mapping).
bool KeepMappedRange(const void* begin, std::size_t length) noexcept;
void ForgetMappedRange(const void* begin) noexcept;

}  // namespace zorbel
