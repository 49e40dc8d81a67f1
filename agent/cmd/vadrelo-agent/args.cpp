#include "args.hpp"

#if !defined(_WIN32)  // args_windows.cpp reads the UTF-16 command line instead

namespace vadrelo::main {

std::vector<std::string> programArguments(int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
    return out;
}

}  // namespace vadrelo::main

#endif
