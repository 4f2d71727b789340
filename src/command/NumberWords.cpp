#include "command/NumberWords.h"

namespace zorbel {
namespace {

std::string Counted(unsigned long long count, const char* one, const char* many) {
  return WithThousands(static_cast<long long>(count)) + (count == 1 ? one : many);
}

}  // namespace

std::string WithThousands(long long value) {
  std::string digits = std::to_string(value);
  const long sign = value < 0 ? 1 : 0;
  for (auto at = static_cast<long>(digits.size()) - 3; at > sign; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

std::string HexByte(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string RecordsWord(unsigned long long count) {
  return Counted(count, " record", " records");
}

std::string BytesWord(unsigned long long count) {
  return Counted(count, " byte", " bytes");
}

std::string LineLengthWords(int lineLength, LineEnd lineEnd) {
  const std::string_view end = NameOf(lineEnd).words;
  return BytesWord(static_cast<unsigned long long>(lineLength > 0 ? lineLength : 0)) +
         (end.empty() ? std::string(", no line end") : " + " + std::string(end));
}

}  // namespace zorbel
