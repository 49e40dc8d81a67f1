// Reading of shell-link (".lnk") files: the local path a shortcut starts and its
// arguments. Only the parts needed are read; every offset from the file is checked
// against the buffer, and the shell item list is skipped, never resolved.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace vadrelo::parse {

struct Shortcut {
    std::string Target;     // local path of the link target; empty when it has none
    std::string Arguments;  // empty when none
    bool operator==(const Shortcut&) const = default;
};

// Decodes the ANSI strings of a shortcut (the system's code page; Windows gives it).
using AnsiDecoder = std::string (*)(std::string_view);

// The shortcut in the file's bytes, or an error "lnk: ..." for a file that is not one.
// Truncated string data is not an error: what was read so far is returned. The target is
// the LinkInfo's local path, else the environment-variable block's (unexpanded) target.
// Without a decoder, ANSI bytes above 127 become "?".
base::Result<Shortcut> Lnk(std::string_view data);
base::Result<Shortcut> Lnk(std::string_view data, AnsiDecoder ansi);

namespace detail {

// Local path of a LinkInfo block (base path followed by the common suffix), or empty.
std::string lnkLocalPath(std::string_view info);
std::string lnkLocalPath(std::string_view info, AnsiDecoder ansi);

// Bytes up to the first NUL byte.
std::string_view cstr(std::string_view b);
// Bytes 1 to 127 kept, every other byte becomes "?".
std::string ansi(std::string_view b);

}  // namespace detail

}  // namespace vadrelo::parse
