#include "winapi/console.hpp"

namespace vadrelo::winapi {

std::size_t ConsoleChunk(const std::uint16_t* units, std::size_t count) {
    if (count <= kConsoleChunk) return count;
    const std::uint16_t last = units[kConsoleChunk - 1];
    return (last >= 0xD800 && last <= 0xDBFF) ? kConsoleChunk - 1 : kConsoleChunk;
}

}  // namespace vadrelo::winapi
