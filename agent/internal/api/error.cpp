#include "api/error.hpp"

namespace vadrelo::api {

std::string Error::Text() const {
    if (status == 0) return message;
    std::string head = "HTTP " + std::to_string(status);
    if (!code.empty()) head += " (" + code + ")";
    return head + ": " + message;
}

Error MakeError(Kind kind, std::string message) {
    Error e;
    e.kind = kind;
    e.message = std::move(message);
    return e;
}

}  // namespace vadrelo::api
