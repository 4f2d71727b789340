#pragma once

#include "error/RunError.h"
#include "runtime/TrapHandler.h"

namespace zorbel {

// The error trap: the handler that a RunError runs once the trap is armed, and whether that
// handler runs now. It is never disarmed.
class ErrorTrap {
 public:
  // Arming again with another routine replaces the first.
  void Arm(TrapHandler handler);

  // A number 1-255, a handler armed, and that handler not already running.
  bool Takes(const RunError& failure) const;

  // Runs the handler for a failure that Takes accepted. The handler ends with Continue; a
  // RunError it raises itself leaves here and must not come back to Takes.
  void Handle(const RunError& failure);

  // The handler's last step (ContinueAfterError).
  void Continue();

  // From the moment a failure is taken until the handler continues.
  bool Handling() const { return inErrorHandler_; }

 private:
  TrapHandler errorHandler_;
  bool inErrorHandler_ = false;
};

}  // namespace zorbel
