#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "args.hpp"
#include "winapi/handle_windows.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::main {

std::vector<std::string> programArguments(int argc, char** argv) {
    int n = 0;
    winapi::ScopedLocal<LPWSTR> wargv(CommandLineToArgvW(GetCommandLineW(), &n));
    std::vector<std::string> out;
    if (!wargv) {
        for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
        return out;
    }
    for (int i = 1; i < n; ++i) out.push_back(winapi::NarrowUntilNul(wargv.Get()[i], SIZE_MAX));
    return out;
}

}  // namespace vadrelo::main
