#include <cstdio>
#include <string>

#include "version.hpp"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-version" || arg == "--version") {
      std::printf("%s\n", vadrelo::app::versionLine().c_str());
      return 0;
    }
  }
  return 0;
}
