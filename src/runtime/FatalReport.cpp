/*
 * Builds the fatal line by appending fixed locator pieces and a hexadecimal segment:offset to the
 * error's message.
 */
#include "runtime/FatalReport.h"

#include <array>
#include <cstdio>

namespace zorbel {
namespace {

constexpr std::string_view kLocatorPieces[] = {
    " in ", "line ", "No line number in ", "module ", "ZORBEL  ", " at address ",
};

std::string PlaceText(const RunError& failure) {
  // Nine characters, as in 1A2B:3C4D, plus the terminating null; snprintf would cut anything
  // longer.
  std::array<char, 10> place{};
  std::snprintf(place.data(), place.size(), "%04X:%04X", unsigned{failure.segment()},
                unsigned{failure.offset()});
  return place.data();
}

}  // namespace

std::string FatalReportText(const RunError& failure) {
  std::string text(RunErrorMessage(failure.number()));
  for (std::string_view piece : kLocatorPieces)
    text += piece;
  text += PlaceText(failure);
  return text;
}

}  // namespace zorbel
