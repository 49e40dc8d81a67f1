#pragma once

#include <string_view>

namespace vadrelo::api {

// The standard reason phrase of an HTTP status; empty for unknown ones.
std::string_view StatusText(int status);

}  // namespace vadrelo::api
