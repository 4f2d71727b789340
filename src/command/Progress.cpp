#include "command/Progress.h"

#include "command/NumberWords.h"

namespace zorbel {

void Progress::Finish(const std::string& summary) {
  if (!shown_) return;
  Show(summary);
  host_.WriteStandardError("\n");
}

void Progress::Clear() {
  if (!shown_ || width_ == 0) return;
  Show("");
  host_.WriteStandardError("\r");
}

void Progress::Look(unsigned long long converted, uint32_t announced, const TableFile& table) {
  const Clock::time_point now = Clock::now();
  if (now - lastShown_ < kInterval) return;
  lastShown_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = WithThousands(converted) + " of " + WithThousands(announced) + " records";
  if (table.size()) {
    line += ", " + std::to_string(table.bytesTaken() * 100 / *table.size()) + "% read";
  }
  if (seconds > 0) {
    line +=
        ", " + WithThousands(static_cast<unsigned long long>(converted / seconds)) + " records/s";
  }
  Show(line);
}

void Progress::Show(const std::string& line) {
  std::string text = "\r" + line;
  if (line.size() < width_) text.append(width_ - line.size(), ' ');
  width_ = line.size();
  host_.WriteStandardError(text);
}

}  // namespace zorbel
