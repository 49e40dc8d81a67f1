// Read-only registry access. Every read degrades to absent: a missing key, a missing value
// and a value of the wrong type look alike to callers. Nothing is ever written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/scoped.hpp"

namespace vadrelo::winapi {

// Predefined root handles.
using Root = std::uintptr_t;
inline constexpr Root HKeyCurrentUser = 0x80000001;
inline constexpr Root HKeyLocalMachine = 0x80000002;

// ViewNative is the 64-bit view on 64-bit Windows, so this 32-bit program sees what native
// programs see; View32 is the WOW6432Node view. On 32-bit Windows both are the same.
enum View : int { ViewNative = 0, View32 = 1 };

inline constexpr uint32_t RegSZ = 1;
inline constexpr uint32_t RegExpandSZ = 2;
inline constexpr uint32_t RegBinary = 3;
inline constexpr uint32_t RegDWORD = 4;
inline constexpr uint32_t RegMultiSZ = 7;
inline constexpr uint32_t RegQWORD = 11;

inline constexpr size_t MaxValueBytes = 4 * 1024 * 1024;  // a value read by name
inline constexpr size_t MaxEnumDataBytes = 0x10000;       // data captured by Values; larger: none
inline constexpr size_t MaxSubKeyNameUnits = 300;
inline constexpr size_t MaxSubKeys = 200000;
inline constexpr size_t MaxValueIndexes = 100000;

inline constexpr uint32_t KeyRead = 0x20019;
inline constexpr uint32_t KeyWow64_64Key = 0x0100;
inline constexpr uint32_t KeyWow64_32Key = 0x0200;

// Access mask for opening a key in a view.
uint32_t RegistryAccess(View view, bool is64BitOS);

struct RawValue {
    uint32_t Type = 0;
    std::vector<uint8_t> Data;
};

// One enumerated value; the empty name is the key's default value.
struct Value {
    std::string Name;
    uint32_t Type = 0;
    std::vector<uint8_t> Data;

    // Decoded text for REG_SZ and REG_EXPAND_SZ, else empty.
    std::string Text() const;
};

namespace regimpl {
void close(std::uintptr_t handle);

struct KeyTraits {
    using Handle = std::uintptr_t;
    static Handle Invalid() noexcept { return 0; }
    static void Close(Handle h) noexcept { close(h); }
};
}  // namespace regimpl

// An open key, closed when it goes out of scope. A key that failed to open keeps the
// system error of the attempt.
class Key {
public:
    Key() = default;

    bool IsOpen() const { return h_.IsValid(); }
    explicit operator bool() const { return IsOpen(); }
    // System error of the failed open; code 0 for an open key.
    const base::Error& Error() const { return err_; }

    Key OpenSubKey(std::string_view path, View view) const;
    // Closes the handle once; safe when repeated and on a key that is not open.
    void Close() { h_.Reset(); }

    std::optional<RawValue> Raw(std::string_view name) const;
    // REG_SZ and REG_EXPAND_SZ only, unexpanded, cut at the first NUL.
    std::optional<std::string> String(std::string_view name) const;
    // String trimmed of surrounding white space (Unicode's, not only ASCII's); empty when
    // absent.
    std::string Text(std::string_view name) const;
    // REG_DWORD, REG_QWORD, or decimal text.
    std::optional<uint64_t> Int(std::string_view name) const;
    // Data of any type.
    std::optional<std::vector<uint8_t>> Binary(std::string_view name) const;
    // REG_MULTI_SZ without empty pieces; REG_SZ/REG_EXPAND_SZ as one element.
    std::optional<std::vector<std::string>> MultiString(std::string_view name) const;

    // Names of the direct subkeys in enumeration order.
    std::vector<std::string> SubKeys() const;
    // Every value with its data; a value of more than MaxEnumDataBytes is listed with its
    // name and type only (Raw reads it whole).
    std::vector<Value> Values() const;

    // For the platform implementations.
    static Key Adopt(std::uintptr_t handle) { return Key(handle, {}); }
    static Key Failed(uint32_t error);
    std::uintptr_t Handle() const { return h_.Get(); }

private:
    Key(std::uintptr_t h, base::Error err) : h_(h), err_(std::move(err)) {}

    base::Scoped<regimpl::KeyTraits> h_;
    base::Error err_;
};

Key OpenKey(Root root, std::string_view path, View view);

// True when the key can be opened for reading.
bool KeyExists(Root root, std::string_view path, View view);
// Text of the value; empty when the key or the value is missing.
std::string ReadString(Root root, std::string_view path, View view, std::string_view name);
// Int of the value; absent when the key or the value is missing.
std::optional<uint64_t> ReadInt(Root root, std::string_view path, View view, std::string_view name);

// The string with its %NAME% references expanded; the input itself when nothing could be.
std::string ExpandEnv(std::string_view s);

// Decoders over raw value data, shared by every implementation (text values decode with
// parse::UTF16LEToString).
std::optional<uint64_t> valueInt(const RawValue& v);
std::optional<std::vector<std::string>> valueMultiString(const RawValue& v);

// The platform side of the registry, implemented once for Win32 and once for the fake.
namespace regimpl {
struct Opened {
    std::uintptr_t handle = 0;
    uint32_t error = 0;
};
// path is NUL-free UTF-8.
Opened open(std::uintptr_t parent, std::string_view path, View view);
void close(std::uintptr_t handle);
// name is NUL-free UTF-8. Key drops a result over MaxValueBytes; an implementation need not
// read one.
std::optional<RawValue> query(std::uintptr_t handle, std::string_view name);
std::vector<std::string> subKeys(std::uintptr_t handle);
std::vector<Value> values(std::uintptr_t handle);
// s contains "%".
std::string expand(std::string_view s);
}  // namespace regimpl

inline constexpr uint32_t ErrorInvalidParameter = 87;

}  // namespace vadrelo::winapi
