#include <windows.h>

#include <string>
#include <vector>

#include "winapi/files.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/registry.hpp"
#include "winapi/system.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi::regimpl {
namespace {

HKEY hkey(std::uintptr_t h) { return reinterpret_cast<HKEY>(h); }

constexpr int kRawAttempts = 4;
constexpr DWORD kFirstRead = 512;
constexpr int kExpandCalls = 3;
constexpr DWORD kExpandFirst = 1024;
constexpr DWORD kExpandMax = 65536;

}  // namespace

Opened open(std::uintptr_t parent, std::string_view path, View view) {
    HKEY h = nullptr;
    const LONG err = RegOpenKeyExW(hkey(parent), Wide(path).c_str(), 0, RegistryAccess(view, Is64BitOS()), &h);
    if (err != ERROR_SUCCESS) return {0, static_cast<uint32_t>(err)};
    return {reinterpret_cast<std::uintptr_t>(h), 0};
}

void close(std::uintptr_t handle) { RegCloseKey(hkey(handle)); }

std::optional<RawValue> query(std::uintptr_t handle, std::string_view name) {
    const std::wstring wname = Wide(name);
    // Most values are short: one call with a buffer on the stack reads them, and only a
    // larger one costs a second call for its data.
    uint8_t first[kFirstRead];
    DWORD type = 0;
    DWORD size = sizeof first;
    LONG err = RegQueryValueExW(hkey(handle), wname.c_str(), nullptr, &type, first, &size);
    if (err == ERROR_SUCCESS) {
        const size_t n = std::min<size_t>(size, sizeof first);
        return RawValue{type, std::vector<uint8_t>(first, first + n)};
    }
    if (err != ERROR_MORE_DATA) return std::nullopt;
    for (int attempt = 0; attempt < kRawAttempts; ++attempt) {
        if (size > MaxValueBytes) return std::nullopt;  // Key would drop it: not worth reading
        // Room for terminators the stored data may lack.
        std::vector<uint8_t> buf(size + 4);
        DWORD got = static_cast<DWORD>(buf.size());
        err = RegQueryValueExW(hkey(handle), wname.c_str(), nullptr, &type, buf.data(), &got);
        if (err == ERROR_SUCCESS) {
            buf.resize(std::min<size_t>(got, buf.size()));
            return RawValue{type, std::move(buf)};
        }
        if (err != ERROR_MORE_DATA) return std::nullopt;
        size = got;  // the value grew between the calls
    }
    return std::nullopt;
}

std::vector<std::string> subKeys(std::uintptr_t handle) {
    std::vector<std::string> out;
    for (DWORD i = 0; i < MaxSubKeys; ++i) {
        wchar_t name[MaxSubKeyNameUnits];
        DWORD len = MaxSubKeyNameUnits;
        if (RegEnumKeyExW(hkey(handle), i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.push_back(Narrow(name, std::min<size_t>(len, MaxSubKeyNameUnits)));
    }
    return out;
}

std::vector<Value> values(std::uintptr_t handle) {
    std::vector<Value> out;
    auto enumValue = proc::RegEnumValueW.Get();
    if (enumValue == nullptr) return out;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(hkey(handle), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return out;
    if (longestData > MaxEnumDataBytes) longestData = MaxEnumDataBytes;
    std::vector<wchar_t> name(longestName + 2);
    std::vector<uint8_t> data(longestData + 4);
    // A few indexes beyond the count, for values added while enumerating.
    for (DWORD i = 0; i < count + 64 && i < MaxValueIndexes; ++i) {
        DWORD nameLen = static_cast<DWORD>(name.size());
        DWORD dataLen = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LONG err = enumValue(hkey(handle), i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
        if (err == ERROR_SUCCESS) {
            const size_t n = std::min<size_t>(nameLen, name.size());
            const size_t d = std::min<size_t>(dataLen, data.size());
            out.push_back(Value{Narrow(name.data(), n), type, std::vector<uint8_t>(data.begin(), data.begin() + d)});
        } else if (err == ERROR_MORE_DATA) {
            // Larger than the capture limit: name and type only.
            nameLen = static_cast<DWORD>(name.size());
            if (enumValue(hkey(handle), i, name.data(), &nameLen, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
                nameLen < name.size())
                out.push_back(Value{Narrow(name.data(), nameLen), type, {}});
        } else {
            break;
        }
    }
    return out;
}

std::string expand(std::string_view s) {
    auto fn = proc::ExpandEnvironmentStringsW.Get();
    if (fn == nullptr) return std::string(s);
    const std::wstring in = Wide(s);
    std::vector<wchar_t> buf(kExpandFirst);
    for (int call = 0; call < kExpandCalls; ++call) {
        const DWORD n = fn(in.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) break;
        if (n <= buf.size()) {
            size_t len = 0;
            while (len < buf.size() && buf[len] != 0) ++len;
            return Narrow(buf.data(), len);
        }
        if (n > kExpandMax) break;
        buf.assign(n + 1, 0);
    }
    return std::string(s);
}

}  // namespace vadrelo::winapi::regimpl
