#include "command/NumberWords.h"

namespace zorbel {
namespace {

std::string Counted(unsigned long long count, const char* one, const char* many) {
  return WithThousands(static_cast<long long>(count)) + (count == 1 ? one : many);
}

}  // namespace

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

std::string LineWords(int recordLength, LineEnd lineEnd) {
  return "line " + LineLengthWords(recordLength - 1, lineEnd);
}

}  // namespace zorbel
