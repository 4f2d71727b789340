// The standard streams the program was started without: each gets /dev/null in its place, so
// that the program's own pipes never take their numbers.
#include "host/StandardStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zorbel {
namespace {

bool IsDevNull(int fd) {
  struct stat held {};
  struct stat null {};
  return fstat(fd, &held) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(held.st_mode) &&
         held.st_rdev == null.st_rdev;
}

// In a child, since it closes this process's standard streams: the exit code tells the first
// check that failed.
int MendedInAChild(const ClosedStandardStreams& closing) {
  const pid_t child = fork();
  if (child == 0) {
    for (int fd = 0; fd <= 2; ++fd) {
      if (closing[static_cast<std::size_t>(fd)]) close(fd);
    }
    const ClosedStandardStreams found = MendClosedStandardStreams();
    if (found != closing) _exit(10);
    for (int fd = 0; fd <= 2; ++fd) {
      if (fcntl(fd, F_GETFD) == -1) _exit(20 + fd);
      if (closing[static_cast<std::size_t>(fd)] && !IsDevNull(fd)) _exit(30 + fd);
    }
    // Standard input reads nothing, standard output takes everything.
    char byte;
    if (closing[0] && read(0, &byte, 1) != 0) _exit(40);
    if (closing[1] && write(1, "x", 1) != 1) _exit(41);
    int fds[2];
    if (pipe(fds) != 0 || fds[0] <= 2 || fds[1] <= 2) _exit(50);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreamsTest, ClosedStreamsGetDevNullAndAreTold) {
  const ClosedStandardStreams cases[] = {
      {true, false, false}, {false, true, false}, {false, false, true},
      {true, true, true},   {true, false, true},  {false, false, false},
  };
  for (const ClosedStandardStreams& closing : cases) {
    EXPECT_EQ(MendedInAChild(closing), 0) << "closed: " << closing[0] << closing[1] << closing[2];
  }
}

}  // namespace
}  // namespace zorbel
