#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>

namespace zorbel::testing {

// What a shell command prints on standard output, and its exit status (-1 when it did not
// exit). A command that may wait for ever is run under timeout(1).
inline std::pair<std::string, int> ShellOutput(const std::string& command) {
  FILE* shell = popen(command.c_str(), "r");
  if (shell == nullptr) return {"", -1};
  std::string output;
  char chunk[4096];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, shell)) > 0;)
    output.append(chunk, n);
  const int status = pclose(shell);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace zorbel::testing
