#include "command/Progress.h"

#include <algorithm>

#include "command/NumberWords.h"

namespace zorbel {

void Progress::Finish(const std::string& summary) {
  if (!shown_) return;
  // Whole: a line that ends may wrap.
  Show(summary, false);
  host_.WriteStandardError("\n");
}

void Progress::Clear() {
  if (!shown_ || width_ == 0) return;
  Show("", false);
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
  Show(line, true);
}

void Progress::Show(std::string line, bool cutToFit) {
  // A column short of the width: a terminal may wrap once its last column is written.
  const int columns = host_.StandardErrorColumns();
  const std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : std::string::npos;
  if (cutToFit && line.size() > room) line.resize(room);
  std::string text = "\r" + line;
  // The rest of the line before is blanked, but never past the window.
  const std::size_t blanked = std::min(width_, room);
  if (line.size() < blanked) text.append(blanked - line.size(), ' ');
  width_ = line.size();
  host_.WriteStandardError(text);
}

}  // namespace zorbel
