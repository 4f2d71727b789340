#include <cstdio>
#include <string_view>

#include "conversion/ProgramText.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "--version") {
      const std::string_view text = argument == "--help" ? zorbel::kHelpText : zorbel::kVersionText;
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
  }
  return 0;
}
