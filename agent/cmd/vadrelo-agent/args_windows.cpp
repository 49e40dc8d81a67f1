#include <windows.h>

#include <memory>

#include "args.hpp"

namespace vadrelo::app {
namespace {

struct LocalDeleter {
    void operator()(LPWSTR* p) const { LocalFree(p); }
};

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8(const wchar_t* w) {
    std::string out;
    for (std::size_t i = 0; w[i] != 0; ++i) {
        char32_t c = static_cast<std::uint16_t>(w[i]);
        if (c >= 0xD800 && c <= 0xDBFF && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(w[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    int n = 0;
    std::unique_ptr<LPWSTR, LocalDeleter> wargv(CommandLineToArgvW(GetCommandLineW(), &n));
    std::vector<std::string> out;
    if (!wargv) {
        for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
        return out;
    }
    for (int i = 1; i < n; ++i) out.push_back(utf8(wargv.get()[i]));
    return out;
}

}  // namespace vadrelo::app
