#include "command/CommandLine.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "command/CommandConversion.h"
#include "command/CommandTexts.h"
#include "command/LayoutCommand.h"
#include "command/Print.h"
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
                                                         : LayoutForm::kText,
                                      .lineEnd = form.lineEnd},
                                     host);
    case CommandForm::kConvert:
      return ConvertOnCommandLine({.table = form.table,
                                   .output = form.output,
                                   .quiet = form.quiet,
                                   .skipDeleted = form.skipDeleted,
                                   .lineEnd = form.lineEnd},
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
    const FileSystem::FactsResult file = host.Files().FactsOfPath(*name);
    if (file.error == 0 && std::find(held.begin(), held.end(), file.facts.identity) != held.end())
      return *name + ": a pipe of zorbel's own";
  }
  return std::nullopt;
}

namespace {

// What the options said, before the form is decided from them.
struct Given {
  CommandForm form;
  bool layout = false;
  bool help = false;
  bool version = false;
};

struct OptionName {
  std::string_view name;
  bool* (*flag)(Given&);  // the flag it raises; none for the one that takes a value
};

// Every long option; a unique prefix of one is that one, as GNU tools take them. --line-end is
// the one with a value.
constexpr OptionName kLongOptions[] = {
    {"--quiet", [](Given& g) { return &g.form.quiet; }},
    {"--skip-deleted", [](Given& g) { return &g.form.skipDeleted; }},
    {"--line-end", nullptr},
    {"--layout", [](Given& g) { return &g.layout; }},
    {"--json", [](Given& g) { return &g.form.json; }},
    {"--csv", [](Given& g) { return &g.form.csv; }},
    {"--help", [](Given& g) { return &g.help; }},
    {"--version", [](Given& g) { return &g.version; }},
};

// "--a", "--a or --b", "--a, --b or --c".
std::string Alternatives(const std::vector<const OptionName*>& options) {
  std::string words;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (i > 0) words += i + 1 == options.size() ? " or " : ", ";
    words.append(options[i]->name);
  }
  return words;
}

// The long option a name or a prefix of one stands for.
std::variant<const OptionName*, UsageError> LongOption(std::string_view given) {
  std::vector<const OptionName*> matches;
  for (const OptionName& option : kLongOptions) {
    if (option.name == given) return &option;
    if (option.name.starts_with(given)) matches.push_back(&option);
  }
  if (matches.size() == 1) return matches[0];
  if (matches.empty()) return UsageError{"unknown option " + Quoted(given)};
  return UsageError{"option " + Quoted(given) + " is ambiguous: " + Alternatives(matches)};
}

}  // namespace

std::variant<CommandForm, UsageError> ParseCommandLine(
    std::span<const std::string_view> arguments) {
  Given given;
  CommandForm& form = given.form;
  if (arguments.empty()) return form;

  // The first thing wrong; told only when neither --help nor --version is given.
  std::optional<UsageError> wrong;
  const auto note = [&wrong](UsageError error) {
    if (!wrong) wrong = std::move(error);
  };
  std::vector<std::string_view> names;
  bool optionsEnded = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "-q") {
      form.quiet = true;
      continue;
    }
    if (!argument.starts_with("--")) {
      note(UsageError{"unknown option " + Quoted(argument)});
      continue;
    }
    const std::size_t equals = argument.find('=');
    const auto found = LongOption(argument.substr(0, equals));
    if (const auto* error = std::get_if<UsageError>(&found)) {
      note(*error);
      continue;
    }
    const OptionName& option = *std::get<const OptionName*>(found);
    const bool takesValue = option.flag == nullptr;
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
      if (!takesValue) {
        note(UsageError{"option " + Quoted(option.name) + " takes no value"});
        continue;
      }
    } else if (takesValue) {
      if (at + 1 == arguments.size()) {
        note(UsageError{"option " + Quoted(option.name) + " needs a value"});
        continue;
      }
      value = arguments[++at];
    }
    if (!takesValue) {
      *option.flag(given) = true;
    } else if (const auto end = LineEndOfOption(*value)) {
      form.lineEnd = *end;
    } else {
      note(UsageError{"--line-end takes crlf, lf or none, not " + Quoted(*value)});
    }
  }

  // Whatever else is given, as GNU tools answer them.
  if (given.help || given.version) {
    form.kind = given.help ? CommandForm::kHelp : CommandForm::kVersion;
    return form;
  }
  if (wrong) return *wrong;
  if (given.layout) {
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
