#include "runtime/PathForm.h"

#include <array>
#include <cctype>
#include <vector>

#include "codepage/Cp437.h"
#include "error/RunError.h"

namespace zorbel {
namespace {

constexpr std::array<std::string_view, 9> kDeviceNames{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                       "LPT1", "LPT2", "LPT3", "PIPE"};

constexpr std::string_view kForbidden = "\"+,:;<=>[]|";
constexpr std::string_view kWildcards = "*?";

bool IsAsciiLetter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSeparator(char c) noexcept {
  return c == '/' || c == '\\';
}

bool HasDrive(std::string_view text) noexcept {
  return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':';
}

char DriveLetter(char letter) noexcept {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

bool HasBadCharacter(std::string_view text) noexcept {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> SplitParts(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end to emit the last part: "/a//b" gives "", "a", "", "b", and an empty
  // text gives one empty part.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

bool IsDeviceName(std::string_view name) noexcept {
  if (name.size() < 5 || name[4] != ':') return false;
  for (const std::string_view device : kDeviceNames) {
    bool same = true;
    for (size_t i = 0; i < 4; ++i) {
      const auto c = static_cast<unsigned char>(name[i]);
      if (std::toupper(c) != static_cast<unsigned char>(device[i])) same = false;
    }
    if (same) return true;
  }
  return false;
}

std::string FormCompletePath(std::string_view name,
                             const std::function<std::optional<std::string>()>& currentDirectory,
                             std::size_t longestPath, PathStyle style) {
  const bool drives = style == PathStyle::kDrives;
  // In one tree "C:" is dropped; with drives it names the drive.
  std::string_view rest = name;
  char drive = 0;
  if (HasDrive(rest)) {
    if (drives) drive = DriveLetter(rest[0]);
    rest.remove_prefix(2);
  }

  std::vector<std::string> resolved;
  const bool relative = rest.empty() || !IsSeparator(rest.front());
  // A name from the root still needs the current directory's drive where there are drives.
  if (relative || (drives && drive == 0)) {
    const std::optional<std::string> current = currentDirectory();
    std::string_view tree = current ? std::string_view(*current) : std::string_view();
    char currentDrive = 0;
    if (drives && HasDrive(tree)) {
      currentDrive = DriveLetter(tree[0]);
      tree.remove_prefix(2);
    }
    if (tree.empty() || !IsSeparator(tree.front()) || (drives && currentDrive == 0)) {
      throw RunError(error::kDeviceUnavailable);
    }
    if (drive == 0) drive = currentDrive;
    if (relative && drive == currentDrive) {
      for (const std::string_view part : SplitParts(tree.substr(1))) {
        if (!part.empty()) resolved.emplace_back(part);
      }
    }
  }

  if (HasBadCharacter(rest)) throw RunError(error::kBadFileName);
  const std::vector<std::string_view> parts = SplitParts(rest);

  for (const std::string_view part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (resolved.empty()) throw RunError(error::kBadFileName);
      resolved.pop_back();
      continue;
    }
    resolved.push_back(Cp437ToUtf8(part));
  }

  // Looked for in the path's last part, not the name's: "x?/" names the file "x?" too.
  if (!resolved.empty() && resolved.back().find_first_of(kWildcards) != std::string::npos) {
    throw RunError(error::kBadFileName);
  }
  const char separator = drives ? '\\' : '/';
  std::string path;
  if (drives) path = {drive, ':'};
  for (const std::string& part : resolved) {
    path += separator;
    path += part;
  }
  if (resolved.empty()) path += separator;
  if (path.size() > longestPath) throw RunError(error::kBadFileName);
  return path;
}

std::string DirectoryOf(const std::string& completePath) {
  const size_t root = completePath.find_first_of("/\\");
  const size_t last = completePath.find_last_of("/\\");
  if (root == std::string::npos) return "/";
  if (last == root) return completePath.substr(0, root + 1);
  return completePath.substr(0, last);
}

}  // namespace zorbel
