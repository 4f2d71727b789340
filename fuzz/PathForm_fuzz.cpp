// Any typed name through the path form: no crash; a refusal is 64 ("Bad file name") and nothing
// else; an accepted name gives a complete path that names no "." or ".." part and no empty one,
// holds no control byte or backslash, fits the host's limit, and is its own path form again.

#include "FuzzCheck.h"
#include "codepage/Cp437.h"
#include "error/RunError.h"
#include "runtime/PathForm.h"

namespace zorbel::fuzz {
namespace {

constexpr std::string_view kCurrentDirectory = "/home/user/tables";
// A host limit of the usual size.
constexpr std::size_t kLongestPath = 4095;

std::optional<std::string> CurrentDirectory() {
  return std::string(kCurrentDirectory);
}

// The typed form of a complete path: its UTF-8 back in code page 437, as a user would type it.
std::string TypedFormOf(const std::string& path) {
  std::string typed;
  std::size_t at = 0;
  while (at < path.size()) {
    const auto lead = static_cast<unsigned char>(path[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
      Require(at + i < path.size(), "the path is whole UTF-8");
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(path[at + i]) & 0x3F);
    }
    const std::optional<uint8_t> code = Cp437FromCodePoint(codePoint);
    Require(code.has_value(), "every character of the path has a code page 437 code");
    typed += static_cast<char>(*code);
    at += length;
  }
  return typed;
}

void RequireCompletePath(const std::string& path) {
  Require(!path.empty() && path.front() == '/', "a complete path starts at the root");
  Require(path.size() <= kLongestPath, "a complete path fits the host's limit");
  Require(path.find('\\') == std::string::npos, "a backslash always separates");
  for (char c : path)
    Require(static_cast<unsigned char>(c) >= 0x20, "no control byte");
  if (path == "/") return;
  Require(path.back() != '/', "no empty last part");
  for (const std::string_view bad : {"//", "/./", "/../"}) {
    Require(path.find(bad) == std::string::npos, "no empty, \".\" or \"..\" part");
  }
  Require(!path.ends_with("/.") && !path.ends_with("/.."), "no \".\" or \"..\" at the end");
}

}  // namespace
}  // namespace zorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  std::string path;
  try {
    path = FormCompletePath(name, CurrentDirectory, kLongestPath);
  } catch (const RunError& refusal) {
    Require(refusal.number() == error::kBadFileName, "a refused name is a bad file name");
    return 0;
  }
  RequireCompletePath(path);
  Require(FormCompletePath(TypedFormOf(path), CurrentDirectory, kLongestPath) == path,
          "a complete path is its own path form");
  (void)IsDeviceName(name);
  return 0;
}
