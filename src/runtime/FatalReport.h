#pragma once

#include <string>

#include "error/RunError.h"

namespace zorbel {

// The line of the fatal report: the message of the error, then the locator with the place of
// the failing statement, e.g. "Disk full in line No line number in module ZORBEL   at address
// 1A2B:3C4D". Without the line ends around it.
std::string FatalReportText(const RunError& failure);

}  // namespace zorbel
