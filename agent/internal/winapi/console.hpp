// The Windows console behind the printer: coloured writes, title, window width, ownership of
// the window and the final wait for Enter. Without a console every operation is inert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "winapi/files.hpp"

namespace vadrelo::winapi {

struct Console {
    std::uintptr_t out = 0;  // standard output handle (opaque)
    std::uintptr_t in = 0;   // standard input handle (opaque)
    bool outIsCon = false;
    bool inIsCon = false;
    std::uint16_t attrs = 0;  // text attributes found at start
    bool hasAttrs = false;
    int width = 0;  // window width in columns; 0 when unknown

    // Writes UTF-8 text to the console; false when output is not a console.
    bool Write(std::string_view text) const;
    // Foreground nibble replaced by the colour's low 4 bits; the background is kept.
    void SetColor(int color) const;
    void ResetColor() const;
    // Whether this process is the only one attached, i.e. the window was opened for it.
    bool OwnsWindow() const;
    void DiscardInput() const;
    void SetTitle(std::string_view text) const;
    // Reads standard input up to and including the next line end (console input only).
    void ReadLine() const;
};

Console OpenConsole();

enum class Stream { Output, Error };

// UTF-8 text to standard output or error: as text when that handle is a console (the
// console would read bytes in its code page), as the bytes themselves when it is redirected.
// A write that failed or fell short is a "write" error on "standard output" or "standard error".
base::Status<> WriteStream(Stream stream, std::string_view bytes);

inline constexpr std::size_t ConsoleChunkUnits = 4000;

// Length of the next console write of the UTF-16 units left to write: at most 4000 units,
// 3999 when the 4000th is a high surrogate, so that a pair is never split between calls.
std::size_t ConsoleChunk(const std::uint16_t* units, std::size_t count);

}  // namespace vadrelo::winapi
