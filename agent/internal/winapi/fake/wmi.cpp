/*
 * Answers WMI, Windows Update and Security Center calls from data seeded in the installed machine.
 * Answer files a result under the lower-cased namespace and the exact query text, and WMIQuery
 * looks it up by the same keys, waits as told and hands the rows to the shared reading loop.
 * Functions that may block first copy what they need, because the machine can be gone when they go
 * on.
 */
#include "winapi/fake/wmi.hpp"

#include <thread>

#include "base/ascii.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {
namespace fake {

void Management::Answer(std::string_view ns, std::string_view query, WMIResult r, std::chrono::milliseconds delay) {
    WMIAnswer& a = answers[base::ascii::Lower(ns)][std::string(query)];
    // Clears a wait, endCode or endAfter left by an earlier answer to the same query; such
    // settings must be made after this call.
    a = WMIAnswer{};
    a.result = std::move(r);
    a.delay = delay;
}

}  // namespace fake

// The answer is copied before any delay, so a query abandoned by its caller never reads
// the fake machine after the test has ended.
WMIResult WMIQuery(std::string_view ns, std::string_view query, const std::vector<std::string>& properties) {
    fake::WMIAnswer answer;
    {
        const auto& m = fake::Installed().management;
        const auto space = m.answers.find(base::ascii::Lower(ns));
        if (space == m.answers.end()) {
            answer.result = COMError("WMI ConnectServer", fake::WbemInvalidNamespace);
        } else if (const auto it = space->second.find(std::string(query)); it == space->second.end()) {
            // The namespace is known but the query text is not, which gets its own code. The text
            // must match exactly, including case and spaces.
            answer.result = COMError("WMI ExecQuery", fake::WbemInvalidQuery);
        } else {
            answer = it->second;
        }
    }
    if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
    if (answer.wait) answer.wait();
    if (!answer.result.ok()) return answer.result.error();
    // The rows go through the same loop as the enumerator's on Windows.
    const std::vector<WMIRow>& rows = answer.result->Rows;
    size_t next = 0;
    return ReadWMIRows([&]() -> WMINext {
        // With 5 rows and endAfter 2, the third call gives endCode; otherwise endCode follows the
        // last row.
        if (next >= answer.endAfter || next >= rows.size()) return {answer.endCode, std::nullopt};
        WMIRow wanted;
        // Properties not asked for are dropped, and one the row lacks is left out instead of being
        // given an empty value.
        for (const auto& p : properties)
            if (const auto v = rows[next].find(p); v != rows[next].end()) wanted.emplace(p, v->second);
        ++next;
        return {0, std::move(wanted)};
    });
}

base::Result<UpdateTimes> WindowsUpdateTimes() {
    const auto& m = fake::Installed().management;
    const base::Result<UpdateTimes> t = m.updateTimes;
    const auto delay = m.updateDelay;
    const auto wait = m.updateWait;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    if (wait) wait();
    return t;
}

base::Result<uint32_t> SecurityCenterHealth(uint32_t provider) {
    std::optional<uint32_t> h;
    std::function<void()> wait;
    {
        const auto& m = fake::Installed().management;
        const auto it = m.health.find(provider);
        if (it != m.health.end()) h = it->second;
        wait = m.healthWait;
    }
    if (wait) wait();
    // Decided after the wait, so a provider without a seeded health can also hang before it fails.
    if (!h) return COMError("WscGetSecurityProviderHealth", 0x80004005);  // E_FAIL
    return *h;
}

bool SecurityCenterAvailable() { return fake::Installed().management.securityCenter; }

}  // namespace vadrelo::winapi
