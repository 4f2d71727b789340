#pragma once

#include <string>

#include "command/CommandFailure.h"

namespace zorbel {

// A name as messages show it: "-" is standard input as the table, standard output as the
// output.
inline std::string NameShown(const std::string& name, FailedSide side) {
  if (name != "-") return name;
  return side == FailedSide::kTable ? "standard input" : "standard output";
}

}  // namespace zorbel
