#pragma once

// Stand-ins for the host's files that put in a fault no real file can give a test: root may
// open every file, and a name changing hands between two calls is a race.

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "host/PosixFileSystem.h"

namespace zorbel::testing {

// The host's files, but every open of the one name fails with EACCES, as it does for a file
// without the permission.
class DenyingFiles : public PosixFileSystem {
 public:
  explicit DenyingFiles(std::string denied) : denied_(std::move(denied)) {}

  OpenResult OpenForReading(const std::string& path) override {
    return path == denied_ ? Failed<OpenResult>(EACCES) : PosixFileSystem::OpenForReading(path);
  }
  OpenResult OpenForWriting(const std::string& path) override {
    return path == denied_ ? Failed<OpenResult>(EACCES) : PosixFileSystem::OpenForWriting(path);
  }

 private:
  std::string denied_;
};

// The host's files, but an open of `name` for writing first makes that name a hard link to
// `target`: the name changes hands after it was looked up, before the open.
class RelinkingFiles : public PosixFileSystem {
 public:
  RelinkingFiles(std::string name, std::string target)
      : name_(std::move(name)), target_(std::move(target)) {}

  OpenResult OpenForWriting(const std::string& path) override {
    if (path == name_) {
      ::unlink(path.c_str());
      relinked = ::link(target_.c_str(), path.c_str()) == 0;
    }
    return PosixFileSystem::OpenForWriting(path);
  }

  bool relinked = false;

 private:
  std::string name_;
  std::string target_;
};

}  // namespace zorbel::testing
