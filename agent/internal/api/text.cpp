#include "api/text.hpp"

#include "model/text.hpp"

namespace vadrelo::api {

std::string Trim(std::string_view text) {
    constexpr std::string_view space = " \t\n\v\f\r";
    std::size_t b = text.find_first_not_of(space);
    if (b == std::string_view::npos) return {};
    std::size_t e = text.find_last_not_of(space);
    return std::string(text.substr(b, e - b + 1));
}

std::string clip(std::string_view text, std::size_t n) {
    return model::TruncateRunes(Trim(text), static_cast<int>(n));
}

}  // namespace vadrelo::api
