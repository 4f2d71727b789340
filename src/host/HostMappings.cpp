#include "host/HostMappings.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace zorbel {
namespace {

// Each place: the range's first byte (0 when free) and its end, for the handler to read
// without a lock. The reader holds one window at a time; the rest is room.
struct MappedRange {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
};
std::array<MappedRange, 8> mappedRanges;
std::atomic<bool> cutShort{false};
std::atomic<bool> guarded{false};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

std::uintptr_t pageSize = 0;  // set before the handler is installed

bool InsideAWindow(std::uintptr_t address) {
  for (const MappedRange& range : mappedRanges) {
    const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
    if (begin != 0 && address >= begin && address < range.end.load(std::memory_order_relaxed))
      return true;
  }
  return false;
}

extern "C" void MendLostPage(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (InsideAWindow(address)) {
    void* page = reinterpret_cast<void*>(address - address % pageSize);
    // Zeros in place of the bytes the file lost; the faulting read then goes on.
    if (::mmap(page, pageSize, PROT_READ, MAP_FIXED | MAP_ANONYMOUS | MAP_PRIVATE, -1, 0) !=
        MAP_FAILED) {
      cutShort.store(true, std::memory_order_relaxed);
      errno = savedErrno;
      return;
    }
  }
  // Not ours, or not mendable: the default action, once this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

MappingGuard::MappingGuard() {
  bool none = false;
  if (!guarded.compare_exchange_strong(none, true))
    throw std::logic_error("MappingGuard is already installed");
  pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  cutShort.store(false);
  struct sigaction mending {};
  mending.sa_sigaction = MendLostPage;
  sigemptyset(&mending.sa_mask);
  mending.sa_flags = SA_SIGINFO;
  if (::sigaction(SIGBUS, &mending, &previous_) != 0) {
    const int error = errno;
    guarded.store(false);
    throw std::system_error(error, std::generic_category(), "installing the SIGBUS handler");
  }
}

MappingGuard::~MappingGuard() {
  ::sigaction(SIGBUS, &previous_, nullptr);
  guarded.store(false);
}

const std::atomic<bool>& CutShortFlag() noexcept {
  return cutShort;
}

bool KeepMappedRange(const void* begin, std::size_t length) noexcept {
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  for (MappedRange& range : mappedRanges) {
    std::uintptr_t free = 0;
    // Claimed with a mark that no address matches, so that the end is set before the start.
    if (!range.begin.compare_exchange_strong(free, 1, std::memory_order_acq_rel)) continue;
    range.end.store(first + length, std::memory_order_relaxed);
    range.begin.store(first, std::memory_order_release);
    return true;
  }
  return false;
}

void ForgetMappedRange(const void* begin) noexcept {
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  for (MappedRange& range : mappedRanges) {
    std::uintptr_t expected = first;
    if (range.begin.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
      range.end.store(0, std::memory_order_relaxed);
      return;
    }
  }
}

}  // namespace zorbel
