#pragma once

// The real zorbel as a child process with the standard streams, limits and signal dispositions a
// test gives it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ZorbelSession.h"

namespace zorbel::e2e {

// A zorbel build started with the given descriptors as its standard streams (-1: closed), in
// the folder, the given signals ignored as nohup or a shell's background job leaves them; killed
// at the end of its scope unless a Wait saw it end, so that a failed test leaves none behind.
struct Child {
  pid_t pid = -1;

  Child() = default;
  Child(Child&& other) noexcept : pid(std::exchange(other.pid, -1)) {}
  Child& operator=(Child&&) = delete;
  ~Child() { Kill(); }

  // The sanitizer build.
  static Child Start(const RunFolder& folder, std::vector<std::string> arguments, int in, int out,
                     int err, rlim_t fileSizeLimit = RLIM_INFINITY,
                     const std::vector<int>& ignoredSignals = {}) {
    return Start(ZORBEL_BINARY, folder, std::move(arguments), in, out, err, fileSizeLimit,
                 ignoredSignals);
  }

  static Child Start(const std::string& program, const RunFolder& folder,
                     std::vector<std::string> arguments, int in, int out, int err,
                     rlim_t fileSizeLimit = RLIM_INFINITY,
                     const std::vector<int>& ignoredSignals = {}) {
    arguments.insert(arguments.begin(), program);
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
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return ExitSeenFromStatus(status);
      }
      if (std::chrono::steady_clock::now() > deadline) {
        Kill();
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds{2});
    }
  }

  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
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

// Writes every byte into the pipe, waiting for room no longer than a guard: a zorbel that has
// stopped reading fails the test instead of holding it.
inline ::testing::AssertionResult WriteAllTo(int fd, std::string_view bytes) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{20};
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return ::testing::AssertionFailure() << "write to the pipe: " << std::strerror(errno);
    } else if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure() << bytes.size() << " bytes never read";
    } else {
      pollfd room{fd, POLLOUT, 0};
      poll(&room, 1, 10);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zorbel::e2e
