#pragma once

#include <string>

#include "command/CommandFailure.h"

namespace zorbel {

// A name as messages show it: "-" is standard input as the table, standard output as the
// output; an empty name is quoted, so that the message still shows one.
inline std::string NameShown(const std::string& name, FailedSide side) {
  if (name.empty()) return "''";
  if (name != "-") return name;
  return side == FailedSide::kTable ? "standard input" : "standard output";
}

}  // namespace zorbel
