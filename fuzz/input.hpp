// Splits one fuzzer input into the pieces a target needs. Reads past the end give zeros and
// empty strings, so every input is usable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vadrelo::fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    uint8_t byte() {
        if (rest_.empty()) return 0;
        const auto b = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }

    uint64_t number(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | byte();
        return v;
    }

    // A piece of at most 255 bytes, its length taken from the input.
    std::string_view piece() {
        const size_t want = byte();
        const size_t n = std::min(want, rest_.size());
        std::string_view s = rest_.substr(0, n);
        rest_.remove_prefix(n);
        return s;
    }

    // Text up to the next separator byte (or the end), the separator dropped.
    std::string_view until(char sep) {
        const size_t at = rest_.find(sep);
        std::string_view s = rest_.substr(0, at);
        rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + 1);
        return s;
    }

    std::string_view rest() {
        std::string_view s = rest_;
        rest_ = {};
        return s;
    }

    bool empty() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

}  // namespace vadrelo::fuzz
