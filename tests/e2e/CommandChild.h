#pragma once

// The real zorbel as a child process with the standard streams, limits and signal dispositions a
// test gives it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ZorbelSession.h"

namespace zorbel::e2e {

// zorbel started with the given descriptors as its standard streams (-1: closed), in the folder,
// the given signals ignored as nohup or a shell's background job leaves them.
struct Child {
  pid_t pid = -1;

  static Child Start(const RunFolder& folder, std::vector<std::string> arguments, int in, int out,
                     int err, rlim_t fileSizeLimit = RLIM_INFINITY,
                     const std::vector<int>& ignoredSignals = {}) {
    arguments.insert(arguments.begin(), ZORBEL_BINARY);
    std::vector<char*> argv;
    for (auto& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string directory = folder.path().string();
    Child child;
    child.pid = fork();
    if (child.pid < 0) throw std::runtime_error("fork failed");
    if (child.pid == 0) {
      setsid();
      const int streams[] = {in, out, err};
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (streams[fd] < 0) {
          close(fd);
        } else {
          dup2(streams[fd], fd);
        }
      }
      // Nothing else of the test's (ctest's pipes included) reaches zorbel.
      close_range(3, ~0U, 0);
      for (const int signal : ignoredSignals)
        std::signal(signal, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      if (chdir(directory.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), environ);
      _exit(127);
    }
    return child;
  }

  // The wait status decoded; nothing when the guard ran out (the child is then killed).
  std::optional<ExitSeen> Wait(std::chrono::seconds limit = std::chrono::seconds{60}) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return ExitSeenFromStatus(status);
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds{2});
    }
  }

  // The state letter of /proc/PID/stat: S while it waits in a read.
  char State() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
  }
};

inline int OpenIn(const RunFolder& folder, const std::string& name, int flags) {
  const int fd = open(folder.PathOf(name).c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("open " + name);
  return fd;
}

inline void WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("write to the pipe");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace zorbel::e2e
