// Windows management data: WMI queries, the Windows Update agent's last search and install
// times through COM automation, and the Security Center health. Every call binds itself to
// one thread and initialises COM there for its own duration; callers run them in tasks of
// their own with a budget.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/result.hpp"

namespace vadrelo::winapi {

// A property value: integers of every width, floats (dates as OLE automation days), texts
// (at most 4096 UTF-16 units) and booleans. Other kinds are not in the row.
using WMIValue = std::variant<int64_t, double, std::string, bool>;
using WMIRow = std::map<std::string, WMIValue, std::less<>>;

inline constexpr size_t MaxWMIRows = 64;

struct WMIRows {
    std::vector<WMIRow> Rows;
    // The provider let Next wait out its limit: Rows holds what came before.
    bool TimedOut = false;
};

// The rows, or the error "step: 0xHRESULT" with the HRESULT as its code. A provider that
// waits out the limit before the first row fails with WbemSTimedOut, so that a silent
// provider never reads as an empty answer.
using WMIResult = base::Result<WMIRows>;

// How long each Next may wait for one object.
inline constexpr uint32_t WMINextTimeoutMs = 8000;
inline constexpr uint32_t WbemSFalse = 1;              // no more objects
inline constexpr uint32_t WbemSTimedOut = 0x00040004;  // Next waited out its limit

// The query reached its provider, which then let Next wait out its limit.
inline bool IsTimeOut(const base::Error& e) { return e.Code == WbemSTimedOut; }

// One call of IEnumWbemClassObject::Next for one object: its HRESULT and, when an object
// came, its row.
struct WMINext {
    uint32_t HResult = WbemSFalse;
    std::optional<WMIRow> Row;
};

// The row loop over Next: at most 64 rows; a failure before the first row fails the query
// with step "WMI query", later it ends the loop; end of data ends it; a time-out ends it
// with TimedOut set.
WMIResult ReadWMIRows(const std::function<WMINext()>& next);

// Rows of a WQL query in namespace ns with the wanted properties; at most 64.
WMIResult WMIQuery(std::string_view ns, std::string_view query, const std::vector<std::string>& properties);

// OLE automation dates, 0 when unknown.
struct UpdateTimes {
    double LastSearchSuccess = 0;
    double LastInstallationSuccess = 0;
};
base::Result<UpdateTimes> WindowsUpdateTimes();

// Security Center providers and their health.
inline constexpr uint32_t ProviderFirewall = 1;
inline constexpr uint32_t ProviderAutoUpdate = 2;
inline constexpr uint32_t ProviderAntivirus = 4;

// The provider's health (WSC_SECURITY_PROVIDER_HEALTH), or the error when the call did not
// answer S_OK.
base::Result<uint32_t> SecurityCenterHealth(uint32_t provider);
bool SecurityCenterAvailable();

// VARIANT types the rows keep.
inline constexpr uint16_t VarI2 = 2, VarI4 = 3, VarR8 = 5, VarDate = 7, VarBSTR = 8, VarBool = 11, VarUI1 = 17,
                          VarUI2 = 18, VarUI4 = 19, VarInt = 22, VarUInt = 23;
inline constexpr size_t MaxWMITextUnits = 4096;

// The value of a VARIANT of type vt, given its 8 payload bytes as one little-endian number
// and, for a string, its UTF-16 units (up to the first NUL, at most 4096 are used); absent for
// every other type.
std::optional<WMIValue> VariantValue(uint16_t vt, uint64_t payload, std::u16string_view text);

// The error of a failed COM step: "step: 0x8004100E".
base::Error COMError(std::string_view step, uint32_t hresult);

// The value as an integer, a boolean or a text, when it is one.
std::optional<int64_t> IntValue(const WMIRow& row, std::string_view name);
std::optional<bool> BoolValue(const WMIRow& row, std::string_view name);
std::optional<std::string> TextValue(const WMIRow& row, std::string_view name);

}  // namespace vadrelo::winapi
