#include "command/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "command/CommandConversion.h"
#include "command/CommandTexts.h"
#include "command/LayoutCommand.h"
#include "command/WriteEvery.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"

namespace zorbel {
namespace {

std::string Quoted(std::string_view argument) {
  std::string quoted(1, '\'');
  quoted.append(argument);
  quoted.push_back('\'');
  return quoted;
}

// Writes a text that is the whole of the form's output; a failed write is told in the words of
// the host, as other tools tell it.
int Print(CommandHost& host, std::string_view text) {
  std::size_t done = 0;
  const int error = WriteEvery(host.Files(), host.StandardOutput(), text, done, FileKind::kOther);
  if (error == 0) return exit_status::kNormal;
  if (error == EPIPE) return exit_status::kSignalBase + host.BrokenPipeSignal();
  host.WriteStandardError("zorbel: write error: " + std::string(std::strerror(error)) + "\n");
  return exit_status::kFailure;
}

int RunForm(const CommandForm& form, CommandHost& host) {
  switch (form.kind) {
    case CommandForm::kHelp:
      return Print(host, kHelpText);
    case CommandForm::kVersion:
      return Print(host, kVersionText);
    case CommandForm::kDialogue:
      break;  // not a command-line form; main starts the dialogue itself
    case CommandForm::kLayout:
      return ShowLayoutOnCommandLine({.tables = form.tables,
                                      .form = form.json  ? LayoutForm::kJson
                                              : form.csv ? LayoutForm::kCsv
                                                         : LayoutForm::kText},
                                     host);
    case CommandForm::kConvert:
      return ConvertOnCommandLine({.table = form.table,
                                   .output = form.output,
                                   .quiet = form.quiet,
                                   .skipDeleted = form.skipDeleted},
                                  host);
  }
  return exit_status::kFailure;
}

}  // namespace

std::optional<std::string> RefusedStreamOrName(const CommandForm& form, CommandHost& host) {
  using Stream = CommandHost::StandardStream;
  if (form.kind == CommandForm::kDialogue) return std::nullopt;
  // Every other form writes to standard output, a conversion only when asked to.
  const bool writesStandardOutput = form.kind != CommandForm::kConvert || form.output == "-";
  const bool readsStandardInput =
      form.table == "-" ||
      std::find(form.tables.begin(), form.tables.end(), "-") != form.tables.end();
  if (readsStandardInput && host.StandardStreamClosed(Stream::kInput)) {
    return std::string(kStandardInputClosed);
  }
  if (writesStandardOutput && host.StandardStreamClosed(Stream::kOutput)) {
    return std::string(kStandardOutputClosed);
  }
  const std::vector<FileIdentity> held = host.FilesHeld();
  std::vector<const std::string*> names = {&form.table, &form.output};
  for (const std::string& table : form.tables)
    names.push_back(&table);
  for (const std::string* name : names) {
    if (name->empty() || *name == "-") continue;
    const FileSystem::Looked file = host.Files().FactsOfPath(*name);
    if (file.error == 0 && std::find(held.begin(), held.end(), file.facts.identity) != held.end())
      return *name + ": a pipe of zorbel's own";
  }
  return std::nullopt;
}

std::variant<CommandForm, UsageError> ParseCommandLine(
    std::span<const std::string_view> arguments) {
  CommandForm form;
  if (arguments.empty()) return form;

  bool layout = false;
  bool help = false;
  bool version = false;
  const std::pair<std::string_view, bool*> flags[] = {
      {"-q", &form.quiet},     {"--skip-deleted", &form.skipDeleted},
      {"--layout", &layout},   {"--json", &form.json},
      {"--csv", &form.csv},    {"--help", &help},
      {"--version", &version},
  };
  std::vector<std::string_view> names;
  int optionsGiven = 0;
  bool optionsEnded = false;
  for (const std::string_view argument : arguments) {
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      names.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else {
      const auto flag = std::find_if(std::begin(flags), std::end(flags),
                                     [&](const auto& f) { return f.first == argument; });
      if (flag == std::end(flags)) return UsageError{"unknown option " + Quoted(argument)};
      *flag->second = true;
      ++optionsGiven;
    }
  }

  if (help || version) {
    if (optionsGiven > 1 || !names.empty() || optionsEnded) {
      return UsageError{std::string(help ? "--help" : "--version") + " takes nothing else"};
    }
    form.kind = help ? CommandForm::kHelp : CommandForm::kVersion;
    return form;
  }
  if (layout) {
    if (form.quiet || form.skipDeleted) {
      return UsageError{"--layout takes no " + std::string(form.quiet ? "-q" : "--skip-deleted")};
    }
    if (names.empty()) return UsageError{"--layout needs the name of a table"};
    if (form.json && form.csv) return UsageError{"--json and --csv are two forms: give one"};
    // One schema describes one file of lines.
    if (form.csv && names.size() > 1) {
      return UsageError{"--csv takes one table, not " + std::to_string(names.size()) + " names"};
    }
    form.kind = CommandForm::kLayout;
    form.table = names[0];
    form.tables.assign(names.begin(), names.end());
    return form;
  }
  if (form.json || form.csv) {
    return UsageError{std::string(form.json ? "--json" : "--csv") + " goes with --layout"};
  }
  if (names.size() != 2) {
    if (names.empty()) return UsageError{"the table and the output are missing"};
    if (names.size() == 1) return UsageError{"the output is missing after " + Quoted(names[0])};
    return UsageError{"a conversion takes a table and an output, not " +
                      std::to_string(names.size()) + " names"};
  }
  form.kind = CommandForm::kConvert;
  form.table = names[0];
  form.output = names[1];
  return form;
}

int RunCommandLine(std::span<const std::string_view> arguments, CommandHost& host) {
  const auto parsed = ParseCommandLine(arguments);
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
    return RunForm(form, host);
  } catch (const TerminationRequested& request) {
    return exit_status::kSignalBase + request.signal;
  }
}

}  // namespace zorbel
