// ANSI text of the native build: the installed machine's code page, decoded with iconv.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "winapi/codepage.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {

std::string AnsiText(std::string_view bytes) {
    const std::string from = "CP" + std::to_string(fake::Installed().system.ansiCodePage);
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    std::string out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : bytes) out += static_cast<unsigned char>(c) - 1u < 127u ? c : '?';
        return out;
    }
    std::string in(bytes);
    for (char& c : in)
        if (c == '\0') c = '?';
    char* src = in.data();
    size_t left = in.size();
    char buf[256];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof(buf);
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte without a mapping (or cut short at the end).
            out += '?';
            ++src;
            --left;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace vadrelo::winapi
