#include "smbios/smbios.hpp"

#include <algorithm>
#include <limits>

namespace vadrelo::smbios {
namespace {

// One structure of the table: the formatted part and the strings after it.
class Structure {
public:
    Structure(std::string_view formatted, std::vector<std::string_view> strings)
        : f_(formatted), strings_(std::move(strings)) {}

    size_t length() const { return f_.size(); }
    uint8_t type() const { return byte(0); }

    uint8_t byte(size_t off) const { return off < f_.size() ? static_cast<uint8_t>(f_[off]) : 0; }
    uint16_t word(size_t off) const { return static_cast<uint16_t>(byte(off) | byte(off + 1) << 8); }
    uint32_t dword(size_t off) const { return word(off) | static_cast<uint32_t>(word(off + 2)) << 16; }
    uint64_t qword(size_t off) const { return dword(off) | static_cast<uint64_t>(dword(off + 4)) << 32; }

    // String field: a 1-based index into the string set, cleaned to printable ASCII.
    std::string str(size_t off) const {
        if (off >= f_.size()) return {};
        const size_t index = byte(off);
        if (index == 0 || index > strings_.size()) return {};
        std::string s;
        for (char c : strings_[index - 1])
            if (c >= 0x20 && c <= 0x7E) s += c;
        const auto b = s.find_first_not_of(' ');
        if (b == std::string::npos) return {};
        return s.substr(b, s.find_last_not_of(' ') - b + 1);
    }

private:
    std::string_view f_;
    std::vector<std::string_view> strings_;
};

// Reads the string set starting at pos; returns the position after it. Unterminated
// strings at the end of the table are not taken.
size_t readStrings(std::string_view t, size_t pos, std::vector<std::string_view>& out) {
    const size_t start = pos;
    while (pos < t.size()) {
        const size_t zero = t.find('\0', pos);
        if (zero == std::string_view::npos) return t.size();
        if (zero == pos) {
            if (pos == start && pos + 1 < t.size() && t[pos + 1] == '\0') return pos + 2;
            return pos + 1;
        }
        out.push_back(t.substr(pos, zero - pos));
        pos = zero + 1;
    }
    return t.size();
}

MemoryArray memoryArray(const Structure& s) {
    MemoryArray a;
    a.Handle = s.word(0x02);
    if (s.length() >= 6) a.Use = s.byte(0x05);
    if (s.length() >= 11) {
        const uint32_t kb = s.dword(0x07);
        if (kb == 0x80000000u)
            a.MaxCapacityKB = s.length() >= 23 ? s.qword(0x0F) / 1024 : 0;
        else
            a.MaxCapacityKB = kb;
    }
    if (s.length() >= 15) a.Slots = s.word(0x0D);
    return a;
}

uint64_t deviceSizeMB(const Structure& s) {
    if (s.length() <= 13) return 0;
    const uint16_t w = s.word(0x0C);
    if (w == 0 || w == 0xFFFF) return 0;
    if (w == 0x7FFF) return s.length() >= 32 ? (s.dword(0x1C) & 0x7FFFFFFFu) : 0;
    if (w & 0x8000) return (w & 0x7FFFu) / 1024;
    return w;
}

MemoryDevice memoryDevice(const Structure& s) {
    MemoryDevice d;
    if (s.length() >= 6) d.ArrayHandle = s.word(0x04);
    d.Locator = s.str(0x10);
    d.Bank = s.str(0x11);
    d.SizeMB = deviceSizeMB(s);
    if (s.length() > 18) {
        d.TypeCode = s.byte(0x12);
        d.Type = std::string(MemoryTypeName(d.TypeCode));
    }
    if (s.length() > 22) {
        const uint16_t speed = s.word(0x15);
        // 0xFFFF points to the extended field; without one the speed is unknown.
        if (speed != 0xFFFF)
            d.SpeedMHz = speed;
        else if (s.length() > 87)
            d.SpeedMHz = static_cast<int>(s.dword(0x54) & 0x7FFFFFFFu);
    }
    d.Manufacturer = s.str(0x17);
    d.PartNumber = s.str(0x1A);
    return d;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

bool systemMemory(const MemoryArray& a) { return a.Use == 3 || a.Use == 0; }

}  // namespace

Result ParseRaw(std::string_view buffer) {
    if (buffer.size() < 12) return base::TextError(std::string(ErrTooShort));
    const auto b = [&](size_t i) { return static_cast<uint8_t>(buffer[i]); };
    const uint32_t length = b(4) | b(5) << 8 | b(6) << 16 | static_cast<uint32_t>(b(7)) << 24;
    std::string_view table = buffer.substr(8);
    if (length >= 1 && length <= table.size()) table = table.substr(0, length);
    return ParseTable(table, b(1), b(2));
}

Result ParseTable(std::string_view t, int major, int minor) {
    Info info;
    info.Major = major;
    info.Minor = minor;
    bool chassisSeen = false;
    size_t count = 0;
    size_t pos = 0;
    while (t.size() - pos >= 4) {
        const size_t len = static_cast<uint8_t>(t[pos + 1]);
        if (len < 4 || len > t.size() - pos) break;
        std::vector<std::string_view> strings;
        const size_t next = readStrings(t, pos + len, strings);
        const Structure s(t.substr(pos, len), std::move(strings));
        ++count;
        switch (s.type()) {
        case 0:
            info.BIOSVendor = s.str(0x04);
            info.BIOSVersion = s.str(0x05);
            info.BIOSDate = s.str(0x08);
            break;
        case 1:
            info.SystemManufacturer = s.str(0x04);
            info.SystemProduct = s.str(0x05);
            info.SystemVersion = s.str(0x06);
            info.SystemSerial = s.str(0x07);
            info.SystemSKU = s.str(0x19);
            info.SystemFamily = s.str(0x1A);
            break;
        case 2:
            if (info.BoardManufacturer.empty() && info.BoardProduct.empty()) {
                info.BoardManufacturer = s.str(0x04);
                info.BoardProduct = s.str(0x05);
                info.BoardVersion = s.str(0x06);
            }
            break;
        case 3:
            if (!chassisSeen && s.length() > 5) {
                info.ChassisType = s.byte(0x05) & 0x7F;
                chassisSeen = true;
            }
            break;
        case 16: info.MemoryArrays.push_back(memoryArray(s)); break;
        case 17: info.MemoryDevices.push_back(memoryDevice(s)); break;
        case 127: return info;
        default: break;
        }
        if (next <= pos) break;
        pos = next;
    }
    if (count == 0) return base::TextError(std::string(ErrNoStructures));
    return info;
}

std::vector<MemoryDevice> SystemMemoryDevices(const Info& info) {
    std::vector<MemoryDevice> out;
    for (const auto& d : info.MemoryDevices) {
        if (d.ArrayHandle >= 0xFFFE) {  // not given, or not read from a short structure
            out.push_back(d);
            continue;
        }
        const auto array = std::find_if(info.MemoryArrays.begin(), info.MemoryArrays.end(),
                                        [&](const MemoryArray& a) { return a.Handle == d.ArrayHandle; });
        if (array == info.MemoryArrays.end() || systemMemory(*array)) out.push_back(d);
    }
    return out;
}

std::optional<int> SlotsTotal(const Info& info) {
    int64_t sum = 0;
    for (const auto& a : info.MemoryArrays)
        if (systemMemory(a)) sum += a.Slots;
    if (sum > 0) return static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
    if (const size_t devices = SystemMemoryDevices(info).size(); devices > 0)
        return static_cast<int>(std::min<size_t>(devices, std::numeric_limits<int>::max()));
    return std::nullopt;
}

std::optional<uint64_t> MaxCapacityMB(const Info& info) {
    uint64_t kb = 0;
    for (const auto& a : info.MemoryArrays)
        if (systemMemory(a)) kb = saturatingAdd(kb, a.MaxCapacityKB);
    if (kb == 0) return std::nullopt;
    return kb / 1024;
}

}  // namespace vadrelo::smbios
