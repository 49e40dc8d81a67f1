#include <windows.h>

#include <cstdint>
#include <memory>

#include "args.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::app {
namespace {

struct LocalDeleter {
    void operator()(LPWSTR* p) const { LocalFree(p); }
};

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    int n = 0;
    std::unique_ptr<LPWSTR, LocalDeleter> wargv(CommandLineToArgvW(GetCommandLineW(), &n));
    std::vector<std::string> out;
    if (!wargv) {
        for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
        return out;
    }
    for (int i = 1; i < n; ++i) out.push_back(winapi::NarrowUntilNul(wargv.get()[i], SIZE_MAX));
    return out;
}

}  // namespace vadrelo::app
