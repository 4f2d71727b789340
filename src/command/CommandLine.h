#pragma once

// zorbel's command line: which request the arguments make, the usage errors, and the run of
// every request but the dialogue.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "command/CommandConversion.h"
#include "command/CommandOptions.h"
#include "command/LayoutCommand.h"
#include "platform/CommandHost.h"

namespace zorbel {

// No arguments: main starts the dialogue itself.
struct DialogueRequest {
  friend bool operator==(DialogueRequest, DialogueRequest) = default;
};
struct HelpRequest {
  friend bool operator==(HelpRequest, HelpRequest) = default;
};
struct VersionRequest {
  friend bool operator==(VersionRequest, VersionRequest) = default;
};

using CommandForm =
    std::variant<DialogueRequest, ConversionRequest, LayoutRequest, HelpRequest, VersionRequest>;

// The arguments after the program's name. Nothing is opened here. --help, then --version, wins
// over every other argument, wrong ones included.
std::variant<CommandForm, UsageError> ParseCommandLine(std::span<const std::string_view> arguments);

// Why the form cannot run, before anything is opened: a standard stream it uses was closed at the
// start, or a name reaches a file the host holds for itself (the first line of a failure, after
// "zorbel: "); nothing when it can.
std::optional<std::string> RefusedStreamOrName(const CommandForm& form, CommandHost& host);

// Runs a form other than the dialogue on the host and gives the exit status; a usage error is
// status 2.
int RunCommandLine(std::span<const std::string_view> arguments, CommandHost& host);

}  // namespace zorbel
