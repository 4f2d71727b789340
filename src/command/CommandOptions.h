#pragma once

// Every option of the command line, once: its names, its value, its line in --help and what it
// sets. The parser and the help are both made from this table.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command/LineEnd.h"
#include "table/CodePages.h"

namespace zorbel {

// What is wrong with the arguments, for "zorbel: ..." before the hint to ask for help.
struct UsageError {
  std::string what;
};

// An argument as a usage error shows it: 'in.dbf'.
inline std::string Quoted(std::string_view argument) {
  std::string quoted(1, '\'');
  quoted.append(argument);
  quoted.push_back('\'');
  return quoted;
}

// "--a", "--a or --b", "--a, --b or --c", with `lastJoin` " or ".
std::string Listed(const std::vector<std::string_view>& names, std::string_view lastJoin);

// What the options said, before the request is decided from them.
struct GivenOptions {
  bool quiet = false;
  bool skipDeleted = false;
  bool withFlag = false;
  LineEnd lineEnd = LineEnd::kCrLf;
  bool layout = false;
  std::optional<std::string> codePage;  // as given; whether the host knows it is told later
  bool json = false;
  bool csv = false;
  bool copybook = false;
  bool help = false;
  bool version = false;

  friend bool operator==(const GivenOptions&, const GivenOptions&) = default;
};

// An option that takes a value: what --help calls the value, and what the option does with it;
// a value it cannot take gives what is wrong with it.
struct OptionValue {
  std::string_view name;
  std::optional<UsageError> (*set)(GivenOptions& options, std::string_view value);
};

struct CommandOption {
  char shortName;  // '\0' for none; a short option stands alone, never combined
  std::string_view longName;
  std::variant<bool GivenOptions::*, OptionValue> sets;  // the flag it raises, or its value
  std::string_view help;  // its line in --help; empty: told on the line of the option before
};

inline std::optional<UsageError> SetLineEnd(GivenOptions& options, std::string_view value) {
  const std::optional<LineEnd> end = LineEndOfOption(value);
  if (!end) return UsageError{"--line-end takes crlf, lf or none, not " + Quoted(value)};
  options.lineEnd = *end;
  return std::nullopt;
}

// A value --code-page cannot take: of no form a code page is named by here, or a name the
// host's iconv does not know, which only the host can tell.
inline std::string CodePageRefused(std::string_view value) {
  return "--code-page takes a code page number or a name iconv knows, not " + Quoted(value);
}

inline std::optional<UsageError> SetCodePage(GivenOptions& options, std::string_view value) {
  if (!CodePageNamed(value)) return UsageError{CodePageRefused(value)};
  options.codePage = std::string(value);
  return std::nullopt;
}

// In the order --help lists them; a long option may be cut to a prefix no other one shares.
inline constexpr CommandOption kCommandOptions[] = {
    {'q', "--quiet", &GivenOptions::quiet, "no progress line on a terminal, no warning"},
    {'\0', "--skip-deleted", &GivenOptions::skipDeleted, "leave out the records marked deleted"},
    {'\0', "--with-flag", &GivenOptions::withFlag,
     "begin each line with its record's flag: * deleted, blank kept"},
    {'\0', "--line-end", OptionValue{"END", &SetLineEnd},
     "end each line with crlf (the default), lf, or none at all"},
    {'\0', "--layout", &GivenOptions::layout,
     "show which columns of a line hold which field, then exit"},
    {'\0', "--code-page", OptionValue{"CP", &SetCodePage},
     "the code page of the table's text: a number or iconv's name"},
    {'\0', "--json", &GivenOptions::json, "the layout as JSON, or as a schema for csvkit's in2csv"},
    {'\0', "--csv", &GivenOptions::csv, ""},
    {'\0', "--copybook", &GivenOptions::copybook, "the layout as a COBOL record description"},
    {'h', "--help", &GivenOptions::help, "show this text and exit, whatever else is given"},
    {'\0', "--version", &GivenOptions::version, "show the version and exit"},
};

// Ends the options: every argument after it is a name, also one that begins with a minus.
inline constexpr std::string_view kOptionsEnd = "--";
inline constexpr std::string_view kOptionsEndHelp =
    "the names that follow are names, even when they begin with -";

// The arguments taken apart: the options, the names in the order given, and the first thing
// wrong with an option (told only when neither --help nor --version is given).
struct GivenArguments {
  GivenOptions options;
  std::vector<std::string_view> names;
  std::optional<UsageError> wrong;
};

// "-" alone is a name (a standard stream); a value comes after "=" or as the next argument.
GivenArguments GatherArguments(std::span<const std::string_view> arguments);

// --help's text: the usage, then a line for each option of the table.
std::string HelpText();

}  // namespace zorbel
