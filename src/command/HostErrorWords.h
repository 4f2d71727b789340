#pragma once

#include <string>

namespace zorbel {

// A host error number in the few plain words a user reads after the file's name.
std::string HostErrorWords(int error);

}  // namespace zorbel
