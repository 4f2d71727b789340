#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace zorbel {

class TrapHandler;

// A routine that a TrapHandler can hold: callable without arguments, and not a TrapHandler.
template <class Routine>
concept TrapRoutine = !std::is_same_v<std::remove_cvref_t<Routine>, TrapHandler> &&
                      std::is_invocable_v<const std::remove_cvref_t<Routine>&>;

// The routine that a trap runs: the error trap's handler or a key trap's. It keeps a small
// callable in place and is copied as plain bytes: CountedByteRead hands its handler over on
// every byte, and that must cost no allocation and no type-erased copy.
class TrapHandler {
 public:
  TrapHandler() = default;
  TrapHandler(std::nullptr_t) {}

  // The routine may capture pointers and plain values only (this, references), at most four
  // pointers' worth.
  template <TrapRoutine Routine>
  TrapHandler(Routine&& routine) : run_(&Run<std::remove_cvref_t<Routine>>) {
    using Stored = std::remove_cvref_t<Routine>;
    static_assert(std::is_trivially_copyable_v<Stored> && std::is_trivially_destructible_v<Stored>,
                  "a trap handler captures pointers and plain values only");
    static_assert(sizeof(Stored) <= sizeof(storage_) && alignof(Stored) <= alignof(void*),
                  "a trap handler captures at most four pointers");
    ::new (static_cast<void*>(storage_)) Stored(std::forward<Routine>(routine));
  }

  void operator()() const { run_(storage_); }
  explicit operator bool() const { return run_ != nullptr; }

 private:
  template <class Stored>
  static void Run(const std::byte* storage) {
    (*std::launder(reinterpret_cast<const Stored*>(storage)))();
  }

  void (*run_)(const std::byte*) = nullptr;
  alignas(void*) std::byte storage_[4 * sizeof(void*)]{};
};

}  // namespace zorbel
