#include "command/CommandOptions.h"

#include <algorithm>
#include <utility>

#include "command/CommandTexts.h"

namespace zorbel {
namespace {

// The option an argument names: a short one exactly, a long one by its name or a prefix of it
// that no other long option shares, as GNU tools take them.
std::variant<const CommandOption*, UsageError> FindOption(std::string_view given) {
  if (!given.starts_with("--")) {
    for (const CommandOption& option : kCommandOptions) {
      if (option.shortName != '\0' && given.size() == 2 && given[1] == option.shortName)
        return &option;
    }
    return UsageError{"unknown option " + Quoted(given)};
  }
  std::vector<const CommandOption*> matches;
  for (const CommandOption& option : kCommandOptions) {
    if (option.longName == given) return &option;
    if (option.longName.starts_with(given)) matches.push_back(&option);
  }
  if (matches.size() == 1) return matches[0];
  if (matches.empty()) return UsageError{"unknown option " + Quoted(given)};
  std::vector<std::string_view> names;
  for (const CommandOption* match : matches)
    names.push_back(match->longName);
  return UsageError{"option " + Quoted(given) + " is ambiguous: " + Listed(names, " or ")};
}

// Takes the option at `at` into the options, with its value, which moves `at` on when it is
// the next argument; gives what is wrong instead.
std::optional<UsageError> TakeOption(std::span<const std::string_view> arguments, std::size_t& at,
                                     GivenOptions& options) {
  const std::string_view argument = arguments[at];
  const std::size_t equals =
      argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
  const auto found = FindOption(argument.substr(0, equals));
  if (const auto* error = std::get_if<UsageError>(&found)) return *error;
  const CommandOption& option = *std::get<const CommandOption*>(found);
  const bool valueAttached = equals != std::string_view::npos;
  if (const auto* flag = std::get_if<bool GivenOptions::*>(&option.sets)) {
    if (valueAttached) return UsageError{"option " + Quoted(option.longName) + " takes no value"};
    options.*(*flag) = true;
    return std::nullopt;
  }
  const OptionValue& value = std::get<OptionValue>(option.sets);
  if (valueAttached) return value.set(options, argument.substr(equals + 1));
  if (at + 1 == arguments.size())
    return UsageError{"option " + Quoted(option.longName) + " needs a value"};
  return value.set(options, arguments[++at]);
}

// The left column of an option's help line: its short and long names, with its value.
std::string NamesInHelp(const CommandOption& option) {
  std::string names;
  if (option.shortName != '\0') names += std::string{'-', option.shortName} + ", ";
  names += option.longName;
  if (const auto* value = std::get_if<OptionValue>(&option.sets)) {
    names += '=';
    names += value->name;
  }
  return names;
}

}  // namespace

std::string Listed(const std::vector<std::string_view>& names, std::string_view lastJoin) {
  std::string words;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) words += i + 1 == names.size() ? lastJoin : ", ";
    words.append(names[i]);
  }
  return words;
}

GivenArguments GatherArguments(std::span<const std::string_view> arguments) {
  GivenArguments given;
  bool optionsEnded = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      given.names.push_back(argument);
    } else if (argument == kOptionsEnd) {
      optionsEnded = true;
    } else if (auto wrong = TakeOption(arguments, at, given.options); wrong && !given.wrong) {
      given.wrong = std::move(wrong);
    }
  }
  return given;
}

std::string HelpText() {
  // One line for each help line of the table, the options it shares out on the line before.
  std::vector<std::pair<std::string, std::string_view>> lines;
  for (const CommandOption& option : kCommandOptions) {
    if (option.help.empty() && !lines.empty()) {
      lines.back().first += ", " + NamesInHelp(option);
    } else {
      lines.emplace_back(NamesInHelp(option), option.help);
    }
  }
  lines.emplace_back(kOptionsEnd, kOptionsEndHelp);
  std::size_t width = 0;
  for (const auto& line : lines)
    width = std::max(width, line.first.size());

  std::string text(kHelpUsage);
  for (const auto& [names, help] : lines) {
    text += "  " + names + std::string(width + 2 - names.size(), ' ');
    text.append(help);
    text += '\n';
  }
  text.append(kHelpClosing);
  return text;
}

}  // namespace zorbel
