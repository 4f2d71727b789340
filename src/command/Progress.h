#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/TableFile.h"
#include "platform/CommandHost.h"

namespace zorbel {

// The progress line on a terminal's standard error, rewritten at most ten times a second and
// cut to the window's width, so that it never wraps onto a second row.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds{100};

  Progress(CommandHost& host, bool shown) : host_(host), shown_(shown) {}

  // Called after every record; looks at the clock only now and then.
  void Converted(unsigned long long converted, uint32_t announced, const TableFile& table) {
    if (--untilLook_ != 0) [[likely]]
      return;
    untilLook_ = kRecordsPerLook;
    if (shown_) Look(converted, announced, table);
  }

  bool shown() const { return shown_; }
  // The summary in place of the progress line.
  void Finish(const std::string& summary);
  // The progress line blanked, for a failure's line or a quiet end.
  void Clear();

 private:
  static constexpr int kRecordsPerLook = 1024;

  void Look(unsigned long long converted, uint32_t announced, const TableFile& table);
  // Cut to the window's width, or whole.
  void Show(std::string line, bool cutToFit);

  CommandHost& host_;
  bool shown_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastShown_ = start_;
  int untilLook_ = kRecordsPerLook;
  std::size_t width_ = 0;
};

}  // namespace zorbel
