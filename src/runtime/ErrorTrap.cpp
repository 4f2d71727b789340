/*
 * Runs the armed handler for a RunError whose number is in range, using one flag, set by Handle
 * and cleared only by Continue, to refuse a second failure meanwhile.
 */
#include "runtime/ErrorTrap.h"

#include <stdexcept>
#include <utility>

namespace zorbel {
namespace {

constexpr int kLowestTrappableError = 1;
constexpr int kHighestTrappableError = 255;

}  // namespace

void ErrorTrap::Arm(TrapHandler handler) {
  errorHandler_ = std::move(handler);
}

bool ErrorTrap::Takes(const RunError& failure) const {
  return failure.number() >= kLowestTrappableError && failure.number() <= kHighestTrappableError &&
         errorHandler_ && !inErrorHandler_;
}

void ErrorTrap::Handle(const RunError& failure) {
  if (!Takes(failure)) throw std::logic_error("the error trap cannot take this failure");
  // Set before the call, so Takes refuses failures raised inside the handler; an exception leaving
  // it keeps the flag set.
  inErrorHandler_ = true;
  const TrapHandler handler = errorHandler_;  // the handler may arm the trap again
  handler();
  if (inErrorHandler_) {
    throw std::logic_error("the error handler returned without ContinueAfterError");
  }
}

void ErrorTrap::Continue() {
  inErrorHandler_ = false;
}

}  // namespace zorbel
