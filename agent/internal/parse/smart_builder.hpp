// Builds SMART data sectors and NVMe health log pages byte by byte, for tests and fixtures.
#pragma once

#include <cstdint>
#include <string>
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

// IDENTIFY DEVICE data with the model and firmware texts and the nominal media rotation rate
// (word 217).
class IdentifyBuilder {
public:
    IdentifyBuilder() : b_(512, 0) { b_[0] = 0x40; }
    IdentifyBuilder& firmware(const std::string& s) { return text(23, 4, s); }
    IdentifyBuilder& model(const std::string& s) { return text(27, 20, s); }
    IdentifyBuilder& rotation(uint16_t r) {
        b_[434] = uint8_t(r);
        b_[435] = uint8_t(r >> 8);
        return *this;
    }
    std::vector<uint8_t> bytes() const { return b_; }

private:
    // ATA strings: two characters a word, the first in the high byte, blank-padded.
    IdentifyBuilder& text(size_t word, size_t words, std::string s) {
        s.resize(2 * words, ' ');
        for (size_t i = 0; i < s.size(); ++i) b_[2 * word + (i ^ 1)] = uint8_t(s[i]);
        return *this;
    }
    std::vector<uint8_t> b_;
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
    // The high 64 bits of the power-on counter.
    NVMeLogBuilder& hoursHigh(uint64_t h) { return put(136, h, 8); }
    // Media and data integrity errors, a 128-bit counter at 160.
    NVMeLogBuilder& mediaErrors(uint64_t low, uint64_t high = 0) { return put(160, low, 8).put(168, high, 8); }
    std::vector<uint8_t> bytes() const { return b_; }

private:
    NVMeLogBuilder& put(size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b_[at + i] = uint8_t(v >> (8 * i));
        return *this;
    }
    std::vector<uint8_t> b_;
};

}  // namespace vadrelo::parse
