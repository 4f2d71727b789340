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

std::string LineWords(int recordLength, LineEnd lineEnd) {
  const std::string_view end = NameOf(lineEnd).words;
  const int lineLength = recordLength > 0 ? recordLength - 1 : 0;
  return "line " + BytesWord(static_cast<unsigned long long>(lineLength)) +
         (end.empty() ? std::string(", no line end") : " + " + std::string(end));
}

}  // namespace zorbel
