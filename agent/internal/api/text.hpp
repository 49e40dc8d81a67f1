#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vadrelo::api {

// Trimmed and cut to at most n code points, for texts that come from the server.
std::string clip(std::string_view text, std::size_t n);

}  // namespace vadrelo::api
