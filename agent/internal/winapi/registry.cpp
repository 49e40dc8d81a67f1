// The platform-independent half of registry access: argument checks, the typed reads over
// raw value data, and the open-read-close helpers. The platform half is regimpl.
#include "winapi/registry.hpp"

#include <charconv>
#include <span>

#include "base/ascii.hpp"
#include "parse/bytes.hpp"
#include "parse/unicode.hpp"
#include "parse/utf16.hpp"
#include "winapi/files.hpp"

namespace vadrelo::winapi {
namespace {

bool hasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

bool isText(uint32_t type) { return type == RegSZ || type == RegExpandSZ; }

}  // namespace

uint32_t RegistryAccess(View view, bool is64BitOS) {
    // A 32-bit Windows has one view, so no view flag is added. On 64-bit Windows View32 gives
    // 0x20019 | 0x0200 = 0x20219 and ViewNative 0x20119.
    if (!is64BitOS) return KeyRead;
    return KeyRead | (view == View32 ? KeyWow64_32Key : KeyWow64_64Key);
}

std::optional<uint64_t> valueInt(const RawValue& v) {
    if (isText(v.Type)) {
        const std::string text = parse::UTF16LEToString(v.Data);
        const std::string_view digits = base::ascii::Trim(text);
        uint64_t n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The whole trimmed text must be one decimal number: " 42 " gives 42, while "0x1F" stops
        // at the x and is absent, as are "-1", blank text and a number beyond 64 bits.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return n;
    }
    if (v.Type == RegDWORD) return parse::le32(v.Data, 0);
    if (v.Type == RegQWORD) return parse::le64(v.Data, 0);
    return std::nullopt;
}

std::optional<std::vector<std::string>> valueMultiString(const RawValue& v) {
    // A text value gives exactly one element, even when it is empty, unlike the empty pieces
    // dropped below.
    if (isText(v.Type)) return std::vector<std::string>{parse::UTF16LEToString(v.Data)};
    if (v.Type != RegMultiSZ) return std::nullopt;
    std::vector<std::string> out;
    // Positions count 16-bit units; an odd last byte is left out.
    const size_t units = v.Data.size() / 2;
    size_t start = 0;
    auto piece = [&](size_t from, size_t to) {
        if (to > from) {
            std::vector<uint8_t> bytes(v.Data.begin() + 2 * from, v.Data.begin() + 2 * to);
            out.push_back(parse::UTF16LEToString(bytes));
        }
    };
    for (size_t i = 0; i < units; ++i) {
        // Both bytes of a unit must be zero, as "a" is stored as 61 00. For a, NUL, b, NUL, NUL
        // the pieces are units 0-1 and 2-3; the last NUL ends an empty piece, which is dropped.
        if (v.Data[2 * i] == 0 && v.Data[2 * i + 1] == 0) {
            piece(start, i);
            start = i + 1;
        }
    }
    // Keeps a last piece that no NUL ends; with a terminator present start equals units and
    // nothing is added.
    piece(start, units);
    return out;
}

std::string Value::Text() const { return isText(Type) ? parse::UTF16LEToString(Data) : std::string(); }

Key Key::Failed(uint32_t error) { return Key(0, SystemError(error)); }

Key OpenKey(Root root, std::string_view path, View view) {
    // regimpl::open requires a NUL-free path, so the check comes before the call.
    if (hasNul(path)) return Key::Failed(ErrorInvalidParameter);
    const regimpl::Opened o = regimpl::open(root, path, view);
    return o.handle != 0 ? Key::Adopt(o.handle) : Key::Failed(o.error);
}

Key Key::OpenSubKey(std::string_view path, View view) const {
    // A key that failed to open passes its own error on to the subkey. A default or closed key has
    // code 0 and reports ErrorInvalidParameter instead.
    if (!IsOpen()) return err_.Code != 0 ? Key(0, err_) : Failed(ErrorInvalidParameter);
    // The open handle serves as the root. Key does not remember its view, so the caller passes it
    // again.
    return OpenKey(h_.Get(), path, view);
}

std::optional<RawValue> Key::Raw(std::string_view name) const {
    if (!IsOpen() || hasNul(name)) return std::nullopt;
    auto v = regimpl::query(h_.Get(), name);
    // The named reads below go through here and share this limit; exactly MaxValueBytes still
    // passes.
    if (v && v->Data.size() > MaxValueBytes) return std::nullopt;
    return v;
}

std::optional<std::string> Key::String(std::string_view name) const {
    auto v = Raw(name);
    if (!v || !isText(v->Type)) return std::nullopt;
    return parse::UTF16LEToString(v->Data);
}

std::string Key::Text(std::string_view name) const {
    auto s = String(name);
    return s ? std::string(parse::unicode::Trim(*s)) : std::string();
}

std::optional<uint64_t> Key::Int(std::string_view name) const {
    auto v = Raw(name);
    return v ? valueInt(*v) : std::nullopt;
}

std::optional<std::vector<uint8_t>> Key::Binary(std::string_view name) const {
    auto v = Raw(name);
    if (!v) return std::nullopt;
    return std::move(v->Data);
}

std::optional<std::vector<std::string>> Key::MultiString(std::string_view name) const {
    auto v = Raw(name);
    return v ? valueMultiString(*v) : std::nullopt;
}

std::vector<std::string> Key::SubKeys() const {
    return IsOpen() ? regimpl::subKeys(h_.Get()) : std::vector<std::string>{};
}

std::vector<Value> Key::Values() const {
    if (!IsOpen()) return {};
    std::vector<Value> values = regimpl::values(h_.Get());
    // One capture rule whatever buffer the platform listed into.
    for (Value& v : values)
        if (v.Data.size() > MaxEnumDataBytes) v.Data = {};
    // A value emptied by the limit looks like one with no data; Raw tells them apart.
    return values;
}

bool KeyExists(Root root, std::string_view path, View view) { return OpenKey(root, path, view).IsOpen(); }

std::string ReadString(Root root, std::string_view path, View view, std::string_view name) {
    // The temporary key stays open until Text has returned, then closes its handle.
    return OpenKey(root, path, view).Text(name);
}

std::optional<uint64_t> ReadInt(Root root, std::string_view path, View view, std::string_view name) {
    return OpenKey(root, path, view).Int(name);
}

std::string ExpandEnv(std::string_view s) {
    // Returning here keeps the promise that regimpl::expand gets a string with a "%".
    if (s.find('%') == std::string_view::npos) return std::string(s);
    if (hasNul(s)) return std::string(s);
    return regimpl::expand(s);
}

}  // namespace vadrelo::winapi
