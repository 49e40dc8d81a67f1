/*
 * Gets the arguments by up to three ways in turn: the plain split, the system's parser, and argv
 * as the last resort.
 */
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "args.hpp"
#include "command_line.hpp"
#include "winapi/handle_windows.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::main {

std::vector<std::string> programArguments(int argc, char** argv) {
    const wchar_t* line = GetCommandLineW();
    if (line != nullptr) {
        if (auto plain = SplitPlainCommandLine(winapi::NarrowUntilNul(line, SIZE_MAX))) return *std::move(plain);
    }
    // Quoted arguments: the system's own rules, from shell32 loaded now.
    int n = 0;
    // The system returns one allocated block that must be released with LocalFree, so an owner
    // holds it.
    winapi::ScopedLocal<LPWSTR> wargv(CommandLineToArgvW(line, &n));
    std::vector<std::string> out;
    if (!wargv) {
        for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
        return out;
    }
    // Starts at 1, as entry 0 is the program name.
    for (int i = 1; i < n; ++i) out.push_back(winapi::NarrowUntilNul(wargv.Get()[i], SIZE_MAX));
    return out;
}

}  // namespace vadrelo::main
