// The two fixed tables behind T (internal to the module).
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

namespace vadrelo::i18n {

struct Entry {
    std::string_view key;
    std::string_view text;
};

inline constexpr std::size_t CatalogueSize = 66;

std::span<const Entry> czechTable();
std::span<const Entry> slovakTable();

}  // namespace vadrelo::i18n
