#include "winapi/fake/wmi.hpp"

#include <thread>

#include "base/ascii.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {
namespace fake {

void Management::Answer(std::string_view ns, std::string_view query, WMIResult r, std::chrono::milliseconds delay) {
    WMIAnswer& a = answers[base::ascii::Lower(ns)][std::string(query)];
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
            answer.result.Err = COMError("WMI ConnectServer", fake::wbemInvalidNamespace);
        } else if (const auto it = space->second.find(std::string(query)); it == space->second.end()) {
            answer.result.Err = COMError("WMI ExecQuery", fake::wbemInvalidQuery);
        } else {
            answer = it->second;
        }
    }
    if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
    if (answer.wait) answer.wait();
    WMIResult out;
    if (answer.result.Err) {
        out.Err = std::move(answer.result.Err);
        return out;
    }
    // The rows go through the same loop as the enumerator's on Windows.
    size_t next = 0;
    ReadWMIRows(out, [&]() -> WMINext {
        if (next >= answer.endAfter || next >= answer.result.Rows.size())
            return {answer.endCode, std::nullopt};
        WMIRow wanted;
        for (const auto& p : properties)
            if (const auto v = answer.result.Rows[next].find(p); v != answer.result.Rows[next].end())
                wanted.emplace(p, v->second);
        ++next;
        return {0, std::move(wanted)};
    });
    return out;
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
    if (!h) return COMError("WscGetSecurityProviderHealth", 0x80004005);  // E_FAIL
    return *h;
}

bool SecurityCenterAvailable() { return fake::Installed().management.securityCenter; }

}  // namespace vadrelo::winapi
