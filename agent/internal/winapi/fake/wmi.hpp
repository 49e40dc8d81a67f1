// The fake machine's management data: answers per namespace and query, update times and
// Security Center health.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "winapi/wmi.hpp"

namespace vadrelo::winapi::fake {

struct WMIAnswer {
    WMIResult result = WMIRows{};
    std::chrono::milliseconds delay{0};  // how long the query takes before it answers
    // Called after the delay, on the query's thread; a test blocks in it for a query that
    // hangs until the test lets it go. It must own what it uses: it may run after the test.
    std::function<void()> wait;
    // What Next answers after the rows, or after the first `endAfter` of them: end of data
    // by default, WbemSTimedOut for a provider that lets Next wait out its limit, or a
    // failure.
    uint32_t endCode = WbemSFalse;
    size_t endAfter = SIZE_MAX;
};

struct Management {
    // By lower-cased namespace and the query as asked; a namespace without any answer
    // fails as Windows does with WBEM_E_INVALID_NAMESPACE.
    std::map<std::string, std::map<std::string, WMIAnswer>> answers;
    base::Result<UpdateTimes> updateTimes = COMError("CLSIDFromProgID", 0x800401F3);
    std::chrono::milliseconds updateDelay{0};
    std::function<void()> updateWait;     // as WMIAnswer::wait
    bool securityCenter = false;          // wscapi.dll has the health function
    std::map<uint32_t, uint32_t> health;  // a provider without one does not answer S_OK
    std::function<void()> healthWait;     // as WMIAnswer::wait, before each health answer

    void Answer(std::string_view ns, std::string_view query, WMIResult r, std::chrono::milliseconds delay = {});
    void Answer(std::string_view ns, std::string_view query, WMIRows rows, std::chrono::milliseconds delay = {}) {
        Answer(ns, query, WMIResult(std::move(rows)), delay);
    }
};

inline constexpr uint32_t WbemInvalidNamespace = 0x8004100E;
inline constexpr uint32_t WbemInvalidQuery = 0x80041017;

}  // namespace vadrelo::winapi::fake
