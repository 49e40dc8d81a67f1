// A small job-file writer for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vadrelo::parse::testing_tasks {

// A job file: the fixed section, then the application name and parameters as counted
// UTF-16LE strings with their terminating NUL.
inline std::string jobFile(std::u16string_view app, std::u16string_view params, uint32_t flags, uint16_t nameAt = 70) {
    std::string b(nameAt, '\0');
    b[20] = static_cast<char>(nameAt & 0xFF);
    b[21] = static_cast<char>(nameAt >> 8);
    for (int i = 0; i < 4; ++i) b[48 + i] = static_cast<char>((flags >> (8 * i)) & 0xFF);
    auto counted = [&b](std::u16string_view s) {
        const size_t n = s.size() + 1;
        b += static_cast<char>(n & 0xFF);
        b += static_cast<char>(n >> 8);
        for (char16_t c : s) {
            b += static_cast<char>(c & 0xFF);
            b += static_cast<char>(c >> 8);
        }
        b += std::string(2, '\0');
    };
    counted(app);
    counted(params);
    return b;
}

}  // namespace vadrelo::parse::testing_tasks
