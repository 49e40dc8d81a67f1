#include "winapi/services.hpp"

#include <algorithm>
#include <cstring>

#include "parse/bytes.hpp"
#include "parse/utf16.hpp"

namespace vadrelo::winapi::svcimpl {
namespace {

// Within a record that fits the buffer.
uint32_t word(std::span<const uint8_t> buf, size_t at) { return parse::le32(buf, at).value_or(0); }

std::string textAt(std::span<const uint8_t> buf, uint32_t base, uint32_t ptr) {
    if (ptr < base || ptr - base >= buf.size()) return {};
    return parse::UTF16LEToString(buf.subspan(ptr - base));
}

}  // namespace

void Records(std::span<const uint8_t> buf, uint32_t base, uint32_t returned, std::vector<Service>& out) {
    for (uint32_t i = 0; i < returned && (size_t(i) + 1) * RecordSize <= buf.size(); ++i) {
        size_t at = size_t(i) * RecordSize;
        Service s;
        s.Name = textAt(buf, base, word(buf, at));
        if (s.Name.empty()) continue;
        s.DisplayName = textAt(buf, base, word(buf, at + 4));
        s.Running = word(buf, at + 12) == ServiceRunning;
        out.push_back(std::move(s));
    }
}

ServiceList Enumerate(const std::function<Call(std::span<uint8_t> buf, uint32_t& base)>& enumerate) {
    std::vector<Service> out;
    std::vector<uint8_t> buf(BufferSize);
    for (int call = 0; call < MaxCalls; ++call) {
        uint32_t base = 0;
        Call r = enumerate(buf, base);
        Records(buf, base, r.returned, out);
        if (r.ok) break;
        if (r.error == ErrorMoreData) {
            if (r.returned > 0) continue;
            // Some managers (Wine's) return nothing at all while the rest does not fit.
            const size_t want = std::min<size_t>(r.needed, MaxBufferSize);
            if (want > buf.size()) {
                buf.resize(want);
                continue;
            }
        }
        if (out.empty()) return callError("EnumServicesStatusEx", r.error);
        break;
    }
    return out;
}

}  // namespace vadrelo::winapi::svcimpl
