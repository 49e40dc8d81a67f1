// A small job-file writer for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "parse/bytes_writer_test.hpp"

namespace vadrelo::parse::testutil {

// A job file: the fixed section, then the application name and parameters as counted
// UTF-16LE strings with their terminating NUL.
inline std::string jobFile(std::u16string_view app, std::u16string_view params, uint32_t flags, uint16_t nameAt = 70) {
    std::string b(nameAt, '\0');
    set16(b, 20, nameAt);
    set32(b, 48, flags);
    auto counted = [&b](std::u16string_view s) {
        put16(b, static_cast<uint16_t>(s.size() + 1));
        b += utf16(s) + std::string(2, '\0');
    };
    counted(app);
    counted(params);
    return b;
}

}  // namespace vadrelo::parse::testutil
