/*
 * Trims before cutting, so blanks around the text do not use up the limit.
 */
#include "api/text.hpp"

#include "base/ascii.hpp"
#include "model/text.hpp"

namespace vadrelo::api {

std::string clip(std::string_view text, std::size_t n) {
    return model::TruncateRunes(base::ascii::Trim(text), static_cast<int>(n));
}

}  // namespace vadrelo::api
