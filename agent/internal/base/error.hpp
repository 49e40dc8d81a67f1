// The failure of a platform call or an operation on outside data, as a value.
#pragma once

#include <cstdint>
#include <string>

namespace vadrelo::base {

// For an error about a file-system path, Op and Path are set and Text is the cause alone;
// otherwise Text is the whole message. Code is the Windows error code, 0 when the error is
// not the system's.
struct Error {
    std::string Text;
    uint32_t Code = 0;
    std::string Op;
    std::string Path;

    bool IsPathError() const { return !Path.empty(); }
    // "op path: cause" for a path error, else Text.
    std::string String() const;
};

// An error that is only a text (for example "file too large").
inline Error TextError(std::string text) {
    Error e;
    e.Text = std::move(text);
    return e;
}

}  // namespace vadrelo::base
