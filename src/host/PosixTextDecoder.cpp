#include "host/PosixTextDecoder.h"

#include <iconv.h>

#include <cerrno>

namespace zorbel {
namespace {

class Conversion {
 public:
  explicit Conversion(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  ~Conversion() {
    if (known()) iconv_close(cd_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  bool known() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Every byte converted and the shift state closed, or nothing.
  std::optional<std::string> Run(std::string_view bytes) {
    std::string in(bytes);
    std::string out;
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    char buffer[256];
    for (bool flushed = false; !flushed;) {
      char* outAt = buffer;
      std::size_t outLeft = sizeof buffer;
      // A null input ends the text: a stateful encoding writes what returns to its initial state.
      const bool ending = inLeft == 0;
      const std::size_t done = ending ? iconv(cd_, nullptr, nullptr, &outAt, &outLeft)
                                      : iconv(cd_, &inAt, &inLeft, &outAt, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outAt - buffer));
      if (done == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG) return std::nullopt;  // EILSEQ, or EINVAL: cut in a character
        continue;
      }
      flushed = ending;
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> PosixTextDecoder::ToUtf8(const std::string& encoding,
                                                    std::string_view bytes) const {
  Conversion conversion(encoding);
  if (!conversion.known()) return std::nullopt;
  return conversion.Run(bytes);
}

}  // namespace zorbel
