#include "winapi/wmi.hpp"

#include <cstdio>

namespace vadrelo::winapi {
namespace {

template <class T>
std::optional<T> value(const WMIRow& row, std::string_view name) {
    const auto it = row.find(name);
    if (it == row.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

}  // namespace

base::Error COMError(std::string_view step, uint32_t hresult) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hresult));
    base::Error e = base::TextError(std::string(step) + ": " + code);
    e.Code = hresult;
    return e;
}

std::optional<int64_t> IntValue(const WMIRow& row, std::string_view name) { return value<int64_t>(row, name); }
std::optional<bool> BoolValue(const WMIRow& row, std::string_view name) { return value<bool>(row, name); }
std::optional<std::string> TextValue(const WMIRow& row, std::string_view name) {
    return value<std::string>(row, name);
}

}  // namespace vadrelo::winapi
