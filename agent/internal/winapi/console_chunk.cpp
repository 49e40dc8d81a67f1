/*
 * Sizes one console write, looking only at the last unit that would fit to keep surrogate pairs
 * whole.
 */
#include "winapi/console.hpp"

namespace vadrelo::winapi {

std::size_t ConsoleChunk(const std::uint16_t* units, std::size_t count) {
    if (count <= ConsoleChunkUnits) return count;
    const std::uint16_t last = units[ConsoleChunkUnits - 1];
    return (last >= 0xD800 && last <= 0xDBFF) ? ConsoleChunkUnits - 1 : ConsoleChunkUnits;
}

}  // namespace vadrelo::winapi
