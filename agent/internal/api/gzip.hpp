#pragma once

#include <string>
#include <string_view>

#include "api/error.hpp"

namespace vadrelo::api {

// gzip at the default level; errors are KindProtocol.
Result<std::string> Gzip(std::string_view data);

}  // namespace vadrelo::api
