/*
 * Turns a command line into one action and its exit status. ParseCommandLine only reads the
 * arguments and yields a finished CommandForm or a UsageError, so nothing is opened or written
 * before the whole line is accepted. RunCommandLine then prints the error or a fixed text, or
 * hands the form's fields to the layout or conversion routine, whose result becomes the status.
 */
#include "conversion/CommandLine.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "conversion/CommandConversion.h"
#include "conversion/ProgramText.h"
#include "conversion/TableFile.h"
#include "conversion/TableLayout.h"
#include "runtime/ProgramExit.h"

namespace zorbel {
namespace {

// Quotes inside the argument are not escaped, so the result suits messages only; an empty argument
// still shows, as ''.
std::string Quoted(std::string_view argument) {
  std::string quoted(1, '\'');
  quoted.append(argument);
  quoted.push_back('\'');
  return quoted;
}

}  // namespace

std::variant<CommandForm, UsageError> ParseCommandLine(
    std::span<const std::string_view> arguments) {
  CommandForm form;
  if (arguments.empty()) return form;

  bool layout = false;
  bool help = false;
  bool version = false;
  // Each spelling points at the bool it sets, in the form or in a local, so one loop serves them
  // all.
  const std::pair<std::string_view, bool*> flags[] = {
      {"-q", &form.quiet},   {"--skip-deleted", &form.skipDeleted},
      {"--layout", &layout}, {"--json", &form.json},
      {"--help", &help},     {"--version", &version},
  };
  std::vector<std::string_view> names;
  // Repeats count too, so '--help --help' is refused just like '--help -q'.
  int optionsGiven = 0;
  bool optionsEnded = false;
  for (const std::string_view argument : arguments) {
    // A lone '-' stands for a standard stream and counts as a name, as does an empty argument.
    // After '--' everything is a name: '-- -q out' gives the names '-q' and 'out'.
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

  // Tested before the other forms, so '--help --layout' is answered with a message about --help.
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
    if (names.size() != 1) {
      return UsageError{names.empty() ? "--layout needs the name of a table"
                                      : "--layout takes one table, not " +
                                            std::to_string(names.size()) + " names"};
    }
    form.kind = CommandForm::kLayout;
    form.table = names[0];
    return form;
  }
  // Without this test a conversion would drop --json silently, since ConversionRequest has no
  // field for it.
  if (form.json) return UsageError{"--json goes with --layout"};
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
    return kUsageErrorStatus;
  }
  const CommandForm& form = std::get<CommandForm>(parsed);
  // kNormal means the whole text went out; a failed write shows only in the status, with no line
  // on standard error.
  const auto print = [&host](std::string_view text) {
    std::size_t done = 0;
    return WriteEvery(host.Files(), host.StandardOutput(), text, done, FileKind::kOther) == 0
               ? exit_status::kNormal
               : exit_status::kFailure;
  };
  switch (form.kind) {
    case CommandForm::kHelp:
      return print(kHelpText);
    case CommandForm::kVersion:
      return print(kVersionText);
    case CommandForm::kDialogue:
      break;  // not a command-line form; main starts the dialogue itself
    case CommandForm::kLayout:
      return ShowLayoutOnCommandLine({.table = form.table, .json = form.json}, host);
    case CommandForm::kConvert:
      return ConvertOnCommandLine({.table = form.table,
                                   .output = form.output,
                                   .quiet = form.quiet,
                                   .skipDeleted = form.skipDeleted},
                                  host);
  }
  // Reached through the break of kDialogue; the other kinds return inside the switch.
  return exit_status::kFailure;
}

}  // namespace zorbel
