#include "winapi/wmi.hpp"

#include <cstdio>
#include <cstring>

#include "parse/utf16.hpp"

namespace vadrelo::winapi {
namespace {

template <class T>
std::optional<T> value(const WMIRow& row, std::string_view name) {
    const auto it = row.find(name);
    if (it == row.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

template <class T>
T payloadAs(uint64_t payload) {
    T v;
    std::memcpy(&v, &payload, sizeof v);  // the low bytes, as the VARIANT's union holds them
    return v;
}

}  // namespace

std::optional<WMIValue> VariantValue(uint16_t vt, uint64_t payload, std::u16string_view text) {
    switch (vt) {
    case VarI2: return WMIValue(int64_t{payloadAs<int16_t>(payload)});
    case VarI4:
    case VarInt: return WMIValue(int64_t{payloadAs<int32_t>(payload)});
    case VarUI1: return WMIValue(int64_t{payloadAs<uint8_t>(payload)});
    case VarUI2: return WMIValue(int64_t{payloadAs<uint16_t>(payload)});
    case VarUI4:
    case VarUInt: return WMIValue(int64_t{payloadAs<uint32_t>(payload)});
    case VarR8:
    case VarDate: return WMIValue(payloadAs<double>(payload));
    case VarBool: return WMIValue(payloadAs<int16_t>(payload) != 0);
    case VarBSTR: {
        text = text.substr(0, MaxWMITextUnits);
        text = text.substr(0, text.find(u'\0'));
        return WMIValue(parse::FromUTF16(text));
    }
    default: return std::nullopt;
    }
}

base::Error COMError(std::string_view step, uint32_t hresult) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hresult));
    base::Error e = base::TextError(std::string(step) + ": " + code);
    e.Code = hresult;
    return e;
}

WMIResult ReadWMIRows(const std::function<WMINext()>& next) {
    WMIRows out;
    while (out.Rows.size() < MaxWMIRows) {
        WMINext n = next();
        const bool failed = (n.HResult & 0x80000000u) != 0;
        if (failed || n.HResult == WbemSTimedOut) {
            if (out.Rows.empty()) return COMError("WMI query", n.HResult);
            out.TimedOut = !failed;
            break;
        }
        if (n.HResult != 0 || !n.Row) break;
        out.Rows.push_back(std::move(*n.Row));
    }
    return out;
}

std::optional<int64_t> IntValue(const WMIRow& row, std::string_view name) { return value<int64_t>(row, name); }
std::optional<bool> BoolValue(const WMIRow& row, std::string_view name) { return value<bool>(row, name); }
std::optional<std::string> TextValue(const WMIRow& row, std::string_view name) { return value<std::string>(row, name); }

}  // namespace vadrelo::winapi
