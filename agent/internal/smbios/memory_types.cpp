#include "smbios/smbios.hpp"

#include <array>
#include <utility>

namespace vadrelo::smbios {

std::string_view MemoryTypeName(int code) {
    static constexpr std::array<std::pair<int, std::string_view>, 20> kNames{{
        {3, "DRAM"},          {4, "EDRAM"},   {5, "VRAM"},    {6, "SRAM"},  {7, "RAM"},
        {15, "SDRAM"},        {16, "SGRAM"},  {17, "RDRAM"},  {18, "DDR"},  {19, "DDR2"},
        {20, "DDR2 FB-DIMM"}, {24, "DDR3"},   {25, "FBD2"},   {26, "DDR4"}, {27, "LPDDR"},
        {28, "LPDDR2"},       {29, "LPDDR3"}, {30, "LPDDR4"}, {34, "DDR5"}, {35, "LPDDR5"},
    }};
    for (const auto& [c, name] : kNames)
        if (c == code) return name;
    return {};
}

}  // namespace vadrelo::smbios
