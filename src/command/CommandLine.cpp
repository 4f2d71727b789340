#include "command/CommandLine.h"

#include <algorithm>
#include <vector>

#include "command/CommandTexts.h"
#include "command/Print.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"

namespace zorbel {
namespace {

// The forms of the layout given, other than text, as the options name them.
std::vector<std::string_view> FormsGiven(const GivenOptions& options) {
  std::vector<std::string_view> forms;
  if (options.json) forms.push_back("--json");
  if (options.csv) forms.push_back("--csv");
  if (options.copybook) forms.push_back("--copybook");
  return forms;
}

std::variant<CommandForm, UsageError> LayoutRequestOf(const GivenArguments& given) {
  const GivenOptions& options = given.options;
  if (options.quiet || options.skipDeleted) {
    return UsageError{"--layout takes no " + std::string(options.quiet ? "-q" : "--skip-deleted")};
  }
  if (given.names.empty()) return UsageError{"--layout needs the name of a table"};
  const std::vector<std::string_view> forms = FormsGiven(options);
  if (forms.size() > 1) {
    return UsageError{Listed(forms, " and ") + (forms.size() == 2 ? " are two" : " are three") +
                      " forms: give one"};
  }
  // A schema or a record describes one file of lines.
  if ((options.csv || options.copybook) && given.names.size() > 1) {
    return UsageError{std::string(forms[0]) + " takes one table, not " +
                      std::to_string(given.names.size()) + " names"};
  }
  return LayoutRequest{.tables = {given.names.begin(), given.names.end()},
                       .form = options.json       ? LayoutForm::kJson
                               : options.csv      ? LayoutForm::kCsv
                               : options.copybook ? LayoutForm::kCopybook
                                                  : LayoutForm::kText,
                       .lineEnd = options.lineEnd,
                       .codePage = options.codePage,
                       .withFlag = options.withFlag};
}

std::variant<CommandForm, UsageError> ConversionRequestOf(const GivenArguments& given) {
  const GivenOptions& options = given.options;
  const std::vector<std::string_view>& names = given.names;
  if (const std::vector<std::string_view> forms = FormsGiven(options); !forms.empty())
    return UsageError{std::string(forms[0]) + " goes with --layout"};
  // The conversion copies the bytes as they are, in whatever code page they are.
  if (options.codePage) return UsageError{"--code-page goes with --layout"};
  if (names.empty()) return UsageError{"the table and the output are missing"};
  if (names.size() == 1) return UsageError{"the output is missing after " + Quoted(names[0])};
  if (names.size() > 2) {
    return UsageError{"a conversion takes a table and an output, not " +
                      std::to_string(names.size()) + " names"};
  }
  return ConversionRequest{.table = std::string(names[0]),
                           .output = std::string(names[1]),
                           .quiet = options.quiet,
                           .skipDeleted = options.skipDeleted,
                           .withFlag = options.withFlag,
                           .lineEnd = options.lineEnd};
}

// The names a request opens, "-" for a standard stream: those it reads, those it writes.
struct NamesOpened {
  std::vector<std::string_view> read;
  std::vector<std::string_view> written;
};

NamesOpened OpenedBy(const DialogueRequest&) {
  return {};  // the dialogue's start checks its own streams
}
NamesOpened OpenedBy(const ConversionRequest& request) {
  return {{request.table}, {request.output}};
}
NamesOpened OpenedBy(const LayoutRequest& request) {
  return {{request.tables.begin(), request.tables.end()}, {"-"}};
}
NamesOpened OpenedBy(const HelpRequest&) {
  return {{}, {"-"}};
}
NamesOpened OpenedBy(const VersionRequest&) {
  return {{}, {"-"}};
}

// Runs a request on the host and gives its exit status.
struct Run {
  CommandHost& host;

  int operator()(const DialogueRequest&) const {
    return exit_status::kFailure;  // not a command-line form; main starts the dialogue itself
  }
  int operator()(const ConversionRequest& request) const {
    return ConvertOnCommandLine(request, host);
  }
  int operator()(const LayoutRequest& request) const {
    return ShowLayoutOnCommandLine(request, host);
  }
  int operator()(const HelpRequest&) const { return Print(host, HelpText()); }
  int operator()(const VersionRequest&) const { return Print(host, kVersionText); }
};

}  // namespace

std::variant<CommandForm, UsageError> ParseCommandLine(
    std::span<const std::string_view> arguments) {
  if (arguments.empty()) return DialogueRequest{};
  const GivenArguments given = GatherArguments(arguments);
  // Whatever else is given, as GNU tools answer them.
  if (given.options.help) return HelpRequest{};
  if (given.options.version) return VersionRequest{};
  if (given.wrong) return *given.wrong;
  return given.options.layout ? LayoutRequestOf(given) : ConversionRequestOf(given);
}

std::optional<std::string> RefusedStreamOrName(const CommandForm& form, CommandHost& host) {
  using Stream = CommandHost::StandardStream;
  const NamesOpened names = std::visit([](const auto& request) { return OpenedBy(request); }, form);
  const auto namesAStream = [](const std::vector<std::string_view>& among) {
    return std::find(among.begin(), among.end(), "-") != among.end();
  };
  if (namesAStream(names.read) && host.StandardStreamClosed(Stream::kInput)) {
    return std::string(kStandardInputClosed);
  }
  if (namesAStream(names.written) && host.StandardStreamClosed(Stream::kOutput)) {
    return std::string(kStandardOutputClosed);
  }
  const std::vector<FileIdentity> held = host.FilesHeld();
  for (const std::vector<std::string_view>* side : {&names.read, &names.written}) {
    for (const std::string_view name : *side) {
      if (name.empty() || name == "-") continue;
      const FileSystem::FactsResult file = host.Files().FactsOfPath(std::string(name));
      if (file.error == 0 && std::find(held.begin(), held.end(), file.facts.identity) != held.end())
        return std::string(name) + ": a pipe of zorbel's own";
    }
  }
  return std::nullopt;
}

int RunCommandLine(std::span<const std::string_view> arguments, CommandHost& host) {
  auto parsed = ParseCommandLine(arguments);
  if (const auto* layout = std::get_if<LayoutRequest>(std::get_if<CommandForm>(&parsed))) {
    if (layout->codePage && !KnownHere(*CodePageNamed(*layout->codePage), host.Decoder()))
      parsed = UsageError{CodePageRefused(*layout->codePage)};
  }
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    host.WriteStandardError("zorbel: " + usage->what + "\nTry 'zorbel --help'.\n");
    return exit_status::kUsageError;
  }
  const CommandForm& form = std::get<CommandForm>(parsed);
  // A stop signal can end a wait for standard output or error on every path.
  try {
    if (const auto refused = RefusedStreamOrName(form, host)) {
      host.WriteStandardError("zorbel: " + *refused + "\n");
      return exit_status::kFailure;
    }
    return std::visit(Run{host}, form);
  } catch (const TerminationRequested& request) {
    return exit_status::kSignalBase + request.signal;
  }
}

}  // namespace zorbel
