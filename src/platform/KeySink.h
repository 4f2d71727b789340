#pragma once

#include "platform/KeyPress.h"

namespace zorbel {

// Where a host's key reader hands what it reads: each key press as the PC keyboard would give
// it, the end of a redirected input, and a stop signal. The keyboard queue implements it; a
// host's reader may call it from a thread of its own.
class KeySink {
 public:
  virtual ~KeySink() = default;

  virtual void Deliver(const KeyPress& key) = 0;
  virtual void EndInput() = 0;
  virtual void RequestTermination(int signal) = 0;
};

}  // namespace zorbel
