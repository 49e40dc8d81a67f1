// Builds SMART data sectors and NVMe health log pages byte by byte, for tests and fixtures.
#pragma once

#include <cstdint>
#include <vector>

namespace vadrelo::parse {

// A 512-byte SMART data sector; entries are filled in slot order.
class SmartDataBuilder {
public:
    SmartDataBuilder() : b_(512, 0) { b_[0] = 0x10; }
    SmartDataBuilder& attr(uint8_t id, uint8_t current, uint64_t raw) {
        const size_t at = 2 + 12 * next_++;
        b_[at] = id;
        b_[at + 1] = 0x03;  // flags: pre-failure, online
        b_[at + 3] = current;
        b_[at + 4] = current;
        for (int i = 0; i < 6; ++i) b_[at + 5 + i] = uint8_t(raw >> (8 * i));
        return *this;
    }
    std::vector<uint8_t> bytes() const { return b_; }

private:
    std::vector<uint8_t> b_;
    size_t next_ = 0;
};

// A 512-byte NVMe SMART / health information log page.
class NVMeLogBuilder {
public:
    NVMeLogBuilder() : b_(512, 0) {}
    NVMeLogBuilder& warning(uint8_t bits) { return put(0, bits, 1); }
    NVMeLogBuilder& kelvin(uint16_t k) { return put(1, k, 2); }
    NVMeLogBuilder& spare(uint8_t percent) { return put(3, percent, 1); }
    NVMeLogBuilder& used(uint8_t percent) { return put(5, percent, 1); }
    // The low 64 bits of the 128-bit counter at 128.
    NVMeLogBuilder& hours(uint64_t h) { return put(128, h, 8); }
    std::vector<uint8_t> bytes() const { return b_; }

private:
    NVMeLogBuilder& put(size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b_[at + i] = uint8_t(v >> (8 * i));
        return *this;
    }
    std::vector<uint8_t> b_;
};

}  // namespace vadrelo::parse
