#pragma once

// zorbel's command line: which form the arguments ask for, the usage errors, and the run of
// every form but the dialogue.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command/LineEnd.h"
#include "error/ExitStatus.h"
#include "platform/CommandHost.h"

namespace zorbel {

struct CommandForm {
  enum Kind { kDialogue, kConvert, kLayout, kHelp, kVersion };
  Kind kind = kDialogue;
  bool quiet = false;
  bool skipDeleted = false;
  bool json = false;
  LineEnd lineEnd = LineEnd::kCrLf;
  bool csv = false;
  std::string table;
  std::string output;
  std::vector<std::string> tables;  // --layout: every table named, `table` the first
};

// What is wrong with the arguments, for "zorbel: ..." before the hint to ask for help.
struct UsageError {
  std::string what;
};

// The arguments after the program's name. Nothing is opened here. --help, then --version, wins
// over every other argument, wrong ones included; a long option may be cut to a unique prefix.
std::variant<CommandForm, UsageError> ParseCommandLine(std::span<const std::string_view> arguments);

// Why the form cannot run, before anything is opened: a standard stream it uses was closed at the
// start, or a name reaches a file the host holds for itself (the first line of a failure, after
// "zorbel: "); nothing when it can.
std::optional<std::string> RefusedStreamOrName(const CommandForm& form, CommandHost& host);

// Runs a form other than the dialogue on the host and gives the exit status; a usage error is
// status 2.
int RunCommandLine(std::span<const std::string_view> arguments, CommandHost& host);

}  // namespace zorbel
