#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace zorbel {

// The file a failure of the command line concerns.
enum class FailedSide { kTable, kOutput };

// A failure of the command line, told in plain words after the name of the file concerned.
class CommandFailure : public std::runtime_error {
 public:
  CommandFailure(FailedSide side, std::string name, const std::string& words)
      : std::runtime_error(words), side_(side), name_(std::move(name)) {}
  FailedSide side() const noexcept { return side_; }
  const std::string& name() const noexcept { return name_; }

 private:
  FailedSide side_;
  std::string name_;
};

// The failure as its line on standard error tells it, without the line end.
inline std::string FailureLine(const CommandFailure& failure) {
  return "zorbel: " + failure.name() + ": " + failure.what();
}

// A warning about a file, as its line on standard error tells it, without the line end.
inline std::string WarningLine(const std::string& name, const std::string& words) {
  return "zorbel: " + name + ": warning: " + words;
}

}  // namespace zorbel
