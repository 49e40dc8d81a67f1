// Answers of the platform whose bytes and sizes come from elsewhere: the service manager's
// records, version resources, the setup log read line by line, device instance identifiers
// and WMI values. Texts come out valid UTF-8, sizes and counts stay within their limits, and
// nothing is read past what the call handed over (AddressSanitizer sees every byte as its own
// allocation of exactly the size given).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "input.hpp"
#include "winapi/devices.hpp"
#include "winapi/files.hpp"
#include "winapi/line_reader.hpp"
#include "winapi/services.hpp"
#include "winapi/wmi.hpp"

namespace {

namespace winapi = vadrelo::winapi;
using vadrelo::fuzz::expectUTF8;
using vadrelo::fuzz::fail;
using vadrelo::fuzz::Input;

// Bytes of their own allocation, so that a read one past the end is caught.
std::vector<uint8_t> owned(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The base address and the record count are free values: returned can be 255 while records holds a
// few bytes, and base has no relation to where the vector lies. Records has to check both against
// the bytes it was given.
void checkServices(Input& in) {
    const uint32_t base = static_cast<uint32_t>(in.number(4));
    const uint32_t returned = in.byte();
    const std::vector<uint8_t> records = owned(in.piece());
    std::vector<winapi::Service> out;
    winapi::svcimpl::Records(records, base, returned, out);
    for (const auto& s : out) {
        if (s.Name.empty()) fail("Records: a service without a name");
        expectUTF8("Records name", s.Name);
        expectUTF8("Records display name", s.DisplayName);
    }

    // A manager whose answers (success, error, count, size needed) come from the input.
    const std::vector<uint8_t> script = owned(in.piece());
    size_t at = 0;
    int calls = 0;
    // Each call takes three bytes of the script: the outcome, the count and the size needed. The
    // two limits are checked on entry, so a loop that does not end or a buffer that keeps growing
    // fails at once.
    const auto listed = winapi::svcimpl::Enumerate([&](std::span<uint8_t> buf, uint32_t& addr) {
        if (++calls > winapi::svcimpl::MaxCalls) fail("Enumerate: more calls than its limit");
        if (buf.size() > winapi::svcimpl::MaxBufferSize) fail("Enumerate: buffer past its limit");
        // A used-up script gives 1, which the lines below turn into a success with one record, so
        // a short script leads to an answer that lets the enumeration finish.
        const auto next = [&] { return at < script.size() ? script[at++] : uint8_t{1}; };
        const uint8_t kind = next();
        winapi::svcimpl::Call c;
        // The remainder by 4 picks the outcome: 1 is success, 2 asks for more room, 0 and 3 are a
        // refusal. A byte of 6 gives 2, so the call fails with 234.
        c.ok = kind % 4 == 1;
        c.error = kind % 4 == 2 ? 234u : 5u;  // ERROR_MORE_DATA, ERROR_ACCESS_DENIED
        c.returned = next() % 4;
        // The shift makes sizes in steps of 64 KiB, up to 255 * 65536 = 16711680, so that one byte
        // is enough to reach large buffer requests.
        c.needed = static_cast<uint32_t>(next()) << 16;
        // The copy stops at the smaller of the two sizes, while the count set above stays as it
        // is; the answer may therefore claim more records than the buffer holds.
        std::copy_n(records.begin(), std::min(records.size(), buf.size()), buf.begin());
        addr = base;
        return c;
    });
    if (!listed.ok() && listed.error().Text.empty()) fail("Enumerate: an error without its text");
}

// Both blocks pair their bytes with a length read separately from the input, so the length can be
// larger or smaller than the data behind it.
void checkCompanyName(Input& in) {
    const std::vector<uint8_t> translation = owned(in.piece());
    const uint32_t translationLen = in.byte();
    const std::vector<uint8_t> text = owned(in.piece());
    const uint32_t textLen = in.byte();
    const uint8_t which = in.byte();
    std::vector<std::string> asked;
    const std::string name = winapi::verimpl::CompanyName(
        [&](const std::string& sub) -> std::optional<winapi::verimpl::Block> {
            // The question is recorded before it is answered, so its index is asked.size() - 1.
            // With which = 18 the remainder is 2, and the third question gets the text unless it
            // asks for the translation.
            asked.push_back(sub);
            if (sub == "\\VarFileInfo\\Translation") return winapi::verimpl::Block{translation, translationLen};
            // The string table of one of the pairs asked, chosen by the input.
            if (asked.size() - 1 == which % 16u) return winapi::verimpl::Block{text, textLen};
            return std::nullopt;
        });
    expectUTF8("CompanyName", name);
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) fail("CompanyName: not trimmed", name);
    // The bound of 13 counts every question, the one for the translation included.
    if (asked.size() > 1 + 8 + 4) fail("CompanyName: more string tables asked than pairs");
}

// Adding 1 after the remainder keeps the line limit within 1 to 64, the first buffer within 1 to
// 32 and the chunk within 1 to 16. The total limit may be 0. Small values make lines cross buffer
// and chunk borders often.
void checkLines(Input& in) {
    winapi::LineLimits limits;
    limits.MaxLine = 1 + in.byte() % 64;
    limits.MaxTotal = in.number(2) % 4096;
    limits.InitialBuffer = 1 + in.byte() % 32;
    const uint8_t chunk = 1 + in.byte() % 16;
    // Reads are counted from 1, so 0 means that no read fails.
    const uint8_t failAt = in.byte();
    const std::string_view source = in.piece();
    size_t offset = 0;
    int reads = 0;
    winapi::LineReader reader(
        [&](std::span<char> buf) -> vadrelo::base::Result<size_t> {
            if (++reads == failAt) return winapi::PathError("read", "setupact.log", 5);
            // The offset grows by what was copied and cannot pass the end of the source; from
            // there on each read returns 0, which stands for the end of the file.
            const size_t n = std::min({buf.size(), size_t(chunk), source.size() - offset});
            std::memcpy(buf.data(), source.data() + offset, n);
            offset += n;
            return n;
        },
        limits);
    size_t total = 0;
    while (const auto line = reader.Next()) {
        if (line->size() > limits.MaxLine) fail("LineReader: a line longer than its limit");
        if (line->find('\n') != std::string_view::npos) fail("LineReader: a line end inside a line");
        // One is added for the line end, which the last line may lack. "a\nb" has 3 bytes and
        // counts 2 + 2 = 4, hence the allowance of one below.
        total += line->size() + 1;
        if (total > source.size() + 1) fail("LineReader: more text than the source has");
    }
    if (reader.End() == winapi::LinesEnd::More) fail("LineReader: lines ended without a reason");
    if (reader.End() == winapi::LinesEnd::ReadFailed && !reader.Err()) fail("LineReader: a failed read without error");
}

void checkInstanceID(Input& in) {
    const uint32_t first = static_cast<uint32_t>(in.number(3)), second = static_cast<uint32_t>(in.number(3));
    const uint8_t okAt = in.byte();
    const std::string_view raw = in.piece();
    // Two bytes make one unit and an odd last byte is dropped. The units may be zeros or unpaired
    // surrogates, which the conversion to UTF-8 has to handle.
    std::u16string units(raw.size() / 2, u'\0');
    std::memcpy(units.data(), raw.data(), units.size() * 2);
    int calls = 0;
    const std::string id = winapi::devimpl::readInstanceID([&](std::span<char16_t> buf, uint32_t& required) {
        ++calls;
        required = calls == 1 ? first : second;
        // The limit, and a unit for the terminator.
        if (buf.size() > winapi::devimpl::InstanceIDMaxUnits + 1) fail("readInstanceID: buffer past its limit");
        // okAt % 3 chooses the call that may succeed: 0 the first, 1 the second, 2 a third that
        // must not come, so reading fails altogether. Text too long for the buffer fails too,
        // whatever size was reported.
        if (calls != okAt % 3 + 1 || units.size() > buf.size()) return false;
        std::copy(units.begin(), units.end(), buf.begin());
        // The rest of the buffer is zeroed. Text that fills it exactly leaves no terminator, so
        // the reader must stop at the buffer's end.
        std::fill(buf.begin() + units.size(), buf.end(), u'\0');
        return true;
    });
    if (calls > 2) fail("readInstanceID: more than two calls");
    expectUTF8("readInstanceID", id);
}

void checkWMIValues(Input& in) {
    winapi::WMIRow row;
    for (int i = 0; i < 4 && !in.empty(); ++i) {
        const uint16_t vt = static_cast<uint16_t>(in.number(2));
        const uint64_t payload = in.number(8);
        const std::string_view raw = in.piece();
        std::u16string text(raw.size() / 2, u'\0');
        std::memcpy(text.data(), raw.data(), text.size() * 2);
        const auto v = winapi::VariantValue(vt, payload, text);
        if (!v) continue;
        if (const auto* s = std::get_if<std::string>(&*v)) {
            expectUTF8("VariantValue", *s);
            if (vt != winapi::VarBSTR) fail("VariantValue: a text from a type that is not a string");
        }
        // The payload has 64 bits whatever the type, so the unused high bits must be dropped:
        // VarUI1 with a payload of 0x1FF must not give 511. Types not named in the chain are held
        // to the range of int32_t.
        if (const auto* n = std::get_if<int64_t>(&*v)) {
            // Each width keeps its own range.
            const bool fits = vt == winapi::VarUI1                              ? *n >= 0 && *n <= 0xFF
                              : vt == winapi::VarUI2                            ? *n >= 0 && *n <= 0xFFFF
                              : vt == winapi::VarI2                             ? *n >= -32768 && *n <= 32767
                              : (vt == winapi::VarUI4 || vt == winapi::VarUInt) ? *n >= 0 && *n <= 0xFFFFFFFFll
                                                                                : *n >= INT32_MIN && *n <= INT32_MAX;
            if (!fits) fail("VariantValue: an integer outside its type's range");
        }
        // The index makes each name unique, so emplace drops nothing; a skipped value just leaves
        // a gap in the names.
        row.emplace("p" + std::to_string(i), *v);
    }
    // Each getter must answer for its own kind and give nothing for the other kinds, without
    // converting between them.
    for (const auto& [name, v] : row) {
        const auto text = winapi::TextValue(row, name);
        if (text.has_value() != std::holds_alternative<std::string>(v)) fail("TextValue: not the stored kind");
        if (winapi::IntValue(row, name).has_value() != std::holds_alternative<int64_t>(v))
            fail("IntValue: not the stored kind");
        if (winapi::BoolValue(row, name).has_value() != std::holds_alternative<bool>(v))
            fail("BoolValue: not the stored kind");
    }
}

}  // namespace

// The checks share one cursor and each starts where the one before stopped. Changing their order
// or what one of them reads changes the meaning of every saved input. Once the input is used up,
// the remaining checks run on zeros and empty texts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    checkServices(in);
    checkCompanyName(in);
    checkLines(in);
    checkInstanceID(in);
    checkWMIValues(in);
    return 0;
}
