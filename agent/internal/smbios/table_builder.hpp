// Builds SMBIOS structure tables byte by byte, for tests and fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::smbios {

// One structure: a zero-filled formatted area of the given length and its strings.
class StructureBuilder {
public:
    StructureBuilder(uint8_t type, uint8_t length, uint16_t handle = 0) : f_(length, '\0') {
        b(0, type).b(1, length).w(2, handle);
    }
    StructureBuilder& b(size_t off, uint64_t v) { return put(off, v, 1); }
    StructureBuilder& w(size_t off, uint64_t v) { return put(off, v, 2); }
    StructureBuilder& d(size_t off, uint64_t v) { return put(off, v, 4); }
    StructureBuilder& q(size_t off, uint64_t v) { return put(off, v, 8); }
    // Appends a string and stores its 1-based index at off; an empty text stores index 0,
    // since an empty string would end the set.
    StructureBuilder& s(size_t off, std::string_view text) {
        if (text.empty()) return b(off, 0);
        strings_.emplace_back(text);
        return b(off, strings_.size());
    }
    // Formatted part, strings, double-zero terminated set.
    std::string bytes() const {
        std::string out = f_;
        for (const auto& s : strings_) out += s + '\0';
        if (strings_.empty()) out += '\0';
        out += '\0';
        return out;
    }

private:
    StructureBuilder& put(size_t off, uint64_t v, size_t n) {
        for (size_t i = 0; i < n && off + i < f_.size(); ++i) f_[off + i] = static_cast<char>(v >> (8 * i));
        return *this;
    }
    std::string f_;
    std::vector<std::string> strings_;
};

// Raw buffer as Windows returns it: method, major, minor, revision, length, table.
inline std::string RawBuffer(std::string_view table, uint8_t major, uint8_t minor) {
    std::string out(8, '\0');
    out[1] = static_cast<char>(major);
    out[2] = static_cast<char>(minor);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>(table.size() >> (8 * i));
    out += table;
    return out;
}

}  // namespace vadrelo::smbios
