// The program's WMI queries run side by side, but never two of one class at once: Wine's
// provider frees the rows of a class that another thread is still reading (Windows has no
// such limit, yet the program must not crash there). The security section is the only one
// that asks WMI; each query here waits until all the section's queries have arrived, so any
// two that can overlap do.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ascii.hpp"
#include "collect/security.hpp"
#include "collect/security_queries_test.hpp"
#include "winapi/fake/install.hpp"
#include "winapi/fake/machine.hpp"

namespace vadrelo::collect {
namespace {

using namespace std::chrono_literals;
using namespace testutil;

// Queries in flight by class, the most of one class and of all at once.
class inFlight {
public:
    explicit inFlight(size_t expected) : expected_(expected) {}

    void Enter(const std::string& cls) {
        std::unique_lock lock(mu_);
        ++arrived_;
        mostOfAll_ = std::max(mostOfAll_, ++all_);
        mostOfOne_[cls] = std::max(mostOfOne_[cls], ++active_[cls]);
        cv_.notify_all();
        cv_.wait_for(lock, 10s, [&] { return arrived_ >= expected_; });
        --active_[cls];
        --all_;
    }

    std::map<std::string, int> MostOfOne() {
        std::lock_guard lock(mu_);
        return mostOfOne_;
    }
    int MostOfAll() {
        std::lock_guard lock(mu_);
        return mostOfAll_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    size_t expected_, arrived_ = 0;
    int all_ = 0, mostOfAll_ = 0;
    std::map<std::string, int> active_, mostOfOne_;
};

std::string classOf(const std::string& query) { return query.substr(query.rfind(' ') + 1); }

struct answered {
    const char* ns;
    const char* query;
    bool fails;  // answers with an error (the namespace is missing)
};

TEST(WMIClasses, NoClassIsAskedTwiceAtOnce) {
    const winapi::WMIResult noNamespace = winapi::COMError("WMI ConnectServer", 0x8004100E);
    const struct {
        const char* name;
        environment env;
        std::vector<answered> queries;
        std::map<std::string, int> asked;  // class: most at once
    } cases[] = {
        {"windows 10: antivirus and Defender side by side",
         windows(10, 0, 19045),
         {{Center2Namespace, Center2Query, false}, {DefenderNamespace, DefenderQuery, false}},
         {{"AntiVirusProduct", 1}, {"MSFT_MpComputerStatus", 1}}},
        {"windows 7", windows(6, 1, 7601), {{Center2Namespace, Center2Query, false}}, {{"AntiVirusProduct", 1}}},
        {"vista: the old namespace is asked only after the new one has answered",
         windows(6, 0, 6002),
         {{Center2Namespace, Center2Query, true}, {CenterNamespace, LegacyQuery, false}},
         {{"AntiVirusProduct", 1}}},
        {"xp", windows(5, 1, 2600), {{CenterNamespace, LegacyQuery, false}}, {{"AntiVirusProduct", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Vista retry cannot overlap the query it follows, so it is not waited for.
        const bool sideBySide = c.queries.size() > 1 && !c.queries[0].fails;
        auto flight = std::make_shared<inFlight>(sideBySide ? c.queries.size() : 1);
        winapi::fake::FakeMachine machine;
        for (const auto& q : c.queries) {
            machine.management.Answer(q.ns, q.query, q.fails ? noNamespace : winapi::WMIResult(winapi::WMIRows{}));
            machine.management.answers[base::ascii::Lower(q.ns)][q.query].wait = [flight, cls = classOf(q.query)] {
                flight->Enter(cls);
            };
        }
        {
            winapi::fake::FakeMachineScope scope(machine);
            Context ctx("security", Clock::now() + 60s);
            const securityBudgets budgets{30s, 30s, 30s};
            ASSERT_TRUE(collectSecurityOn(ctx, c.env, budgets));
        }
        EXPECT_EQ(flight->MostOfOne(), c.asked);
        // The check can see queries at once: those of different classes did overlap.
        if (sideBySide) {
            EXPECT_EQ(flight->MostOfAll(), static_cast<int>(c.queries.size()));
        }
    }
}

}  // namespace
}  // namespace vadrelo::collect
