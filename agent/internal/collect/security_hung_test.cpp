// Background queries of the security section that hang: each ends at its own budget, the
// section finishes with what the registry and the other queries gave, and an abandoned
// query that answers after the section is gone touches nothing that was freed (run under
// AddressSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "collect/hung_tasks_test.hpp"
#include "collect/security.hpp"
#include "collect/security_queries_test.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/diagnostics.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using namespace std::chrono_literals;
using namespace testutil;

constexpr std::chrono::milliseconds kHung = 200ms;
constexpr std::chrono::milliseconds kAnswers = 30s;

const char* const kNoAnswer = "security.antivirus: Seznam antivirových programů nelze zjistit, služba WMI neodpovídá.";
const char* const kNoUpdateTimes =
    "security.windows_update: Nepodařilo se zjistit, kdy se Windows naposledy aktualizovaly.";

struct query {
    const char* ns;
    const char* text;
    bool hangs;
    winapi::WMIRows answer;  // when it does not hang
};

struct hungCase {
    const char* name;
    environment env;
    std::vector<query> queries;
    bool updateAgentHangs;
    std::vector<std::string> errors;     // "section: message"
    std::vector<std::string> antivirus;  // names
    std::optional<bool> defenderRealtime;
};

winapi::WMIRows defenderRow() {
    return {{{{"RealTimeProtectionEnabled", true}, {"AMRunningMode", std::string("Normal")}}}};
}

// The machine's answers to queries: each one that hangs (and the update agent, when it
// hangs) waits for blocked instead.
void answerOrHang(winapi::fake::FakeMachine& machine, const std::vector<query>& queries, bool updateAgentHangs,
                  const std::function<void()>& blocked) {
    for (const auto& q : queries) {
        machine.management.Answer(q.ns, q.text, q.answer);
        if (q.hangs) machine.management.answers[base::ascii::Lower(q.ns)][q.text].wait = blocked;
    }
    if (updateAgentHangs) machine.management.updateWait = blocked;
}

TEST(SecurityHungQueries, EachEndsAtItsBudgetAndTheSectionFinishes) {
    const hungCase cases[] = {
        {"windows 10, every query hangs",
         windows(10, 0, 19045),
         {{Center2Namespace, Center2Query, true, {}}, {DefenderNamespace, DefenderQuery, true, {}}},
         true,
         {kNoUpdateTimes, kNoAnswer},
         {},
         std::nullopt},
        {"windows 10, antivirus hangs and Defender answers",
         windows(10, 0, 19045),
         {{Center2Namespace, Center2Query, true, {}}, {DefenderNamespace, DefenderQuery, false, defenderRow()}},
         true,
         {kNoUpdateTimes, kNoAnswer},
         {"Microsoft Defender Antivirus"},
         true},
        {"windows 7, antivirus and update agent hang",
         windows(6, 1, 7601),
         {{Center2Namespace, Center2Query, true, {}}},
         true,
         {kNoAnswer},
         {},
         std::nullopt},
        {"vista, the second try in the old namespace hangs",
         windows(6, 0, 6002),
         {{CenterNamespace, LegacyQuery, true, {}}},
         false,
         {"security.antivirus: Seznam antivirových programů nelze zjistit: WMI ConnectServer: 0x8004100E"},
         {},
         std::nullopt},
        {"xp, antivirus hangs",
         windows(5, 1, 2600),
         {{CenterNamespace, LegacyQuery, true, {}}},
         false,
         {kNoAnswer},
         {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hold = std::make_shared<gate>();
        const auto blocked = [hold] { hold->Wait(); };
        winapi::fake::FakeMachine machine;
        answerOrHang(machine, c.queries, c.updateAgentHangs, blocked);

        ApplyFn apply;
        std::vector<std::string> errors;
        int stillRunning = 0;
        {
            winapi::fake::FakeMachineScope scope(machine);
            // Short for what hangs; what answers has all the time it needs, so that a
            // loaded machine cannot turn an answer into a time-out.
            const auto budget = [](bool hangs) { return hangs ? kHung : kAnswers; };
            bool defenderHangs = false;
            for (const auto& q : c.queries) defenderHangs |= q.ns == DefenderNamespace && q.hangs;
            const securityBudgets budgets{kHung, budget(defenderHangs), budget(c.updateAgentHangs), kAnswers,
                                          countedStart};
            Context ctx("security", Clock::now() + 50s);
            apply = collectSecurityOn(ctx, c.env, budgets);
            errors = entries(ctx);
            stillRunning = running();
        }
        // The section did not wait for what hangs.
        EXPECT_GT(stillRunning, 0);

        ASSERT_TRUE(apply);
        model::Diagnostics doc;
        apply(doc);
        EXPECT_EQ(errors, c.errors);
        std::vector<std::string> names;
        for (const auto& a : doc.Security.Antivirus) names.push_back(a.Name);
        EXPECT_EQ(names, c.antivirus);
        EXPECT_EQ(doc.Security.Defender.RealtimeEnabled, c.defenderRealtime);
        EXPECT_EQ(doc.Security.HostsFileCustomEntries, std::optional<int>(0));

        // The abandoned queries answer now, into state that only they still hold.
        hold->Open();
        EXPECT_TRUE(allEnded(60s)) << running() << " background tasks never ended";
    }
}

// Queries that would each still be inside their own budget when the section's time is up:
// browser extensions may take that whole time, and the section must still end by it.
TEST(SecurityHungQueries, NothingIsWaitedForPastTheSectionsDeadline) {
    struct deadlineCase {
        const char* name;
        environment env;
        std::vector<query> queries;
        bool updateAgentHangs;
        std::vector<std::string> errors;
    };
    const deadlineCase cases[] = {
        {"vista, the old namespace hangs after the new one failed",
         windows(6, 0, 6002),
         {{CenterNamespace, LegacyQuery, true, {}}},
         false,
         {"security.antivirus: Seznam antivirových programů nelze zjistit: WMI ConnectServer: 0x8004100E"}},
        {"windows 10, every query and the Security Center hang",
         windows(10, 0, 19045),
         {{Center2Namespace, Center2Query, true, {}}, {DefenderNamespace, DefenderQuery, true, {}}},
         true,
         {kNoUpdateTimes, kNoAnswer}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hold = std::make_shared<gate>();
        const auto blocked = [hold] { hold->Wait(); };
        winapi::fake::FakeMachine machine;
        answerOrHang(machine, c.queries, c.updateAgentHangs, blocked);
        machine.management.securityCenter = true;
        machine.management.healthWait = blocked;

        ApplyFn apply;
        std::vector<std::string> errors;
        Clock::duration took{};
        {
            winapi::fake::FakeMachineScope scope(machine);
            // Every budget far beyond the section's own time.
            const securityBudgets budgets{kAnswers, kAnswers, kAnswers, kAnswers, countedStart};
            const auto begin = Clock::now();
            Context ctx("security", begin + 1s);
            apply = collectSecurityOn(ctx, c.env, budgets);
            took = Clock::now() - begin;
            errors = entries(ctx);
        }
        EXPECT_LT(took, kAnswers / 2) << "the section waited past its deadline";
        ASSERT_TRUE(apply);
        model::Diagnostics doc;
        apply(doc);
        EXPECT_EQ(errors, c.errors);
        // A Security Center that does not answer in time is not known.
        ASSERT_TRUE(doc.Security.SecurityCenter.has_value());
        EXPECT_EQ(doc.Security.SecurityCenter->Antivirus, "unknown");
        EXPECT_EQ(doc.Security.SecurityCenter->Firewall, "unknown");

        hold->Open();
        EXPECT_TRUE(allEnded(60s)) << running() << " background tasks never ended";
    }
}

// The Security Center service hangs: its health is unknown after its own budget, and the
// rest of the section does not wait for it.
TEST(SecurityHungQueries, SecurityCenterEndsAtItsBudget) {
    auto hold = std::make_shared<gate>();
    winapi::fake::FakeMachine machine;
    machine.management.securityCenter = true;
    machine.management.health[winapi::ProviderAntivirus] = 0;
    machine.management.healthWait = [hold] { hold->Wait(); };
    machine.management.updateTimes = winapi::UpdateTimes{45000, 45001};
    std::optional<model::SecurityCenter> center;
    int stillRunning = 0;
    {
        winapi::fake::FakeMachineScope scope(machine);
        const securityBudgets budgets{kAnswers, kAnswers, kAnswers, kHung, countedStart};
        Context ctx("security", Clock::now() + 50s);
        model::Diagnostics doc;
        collectSecurityOn(ctx, windows(6, 1, 7601), budgets)(doc);
        center = doc.Security.SecurityCenter;
        stillRunning = running();
    }
    EXPECT_GT(stillRunning, 0);
    ASSERT_TRUE(center.has_value());
    EXPECT_EQ(center->Antivirus, "unknown");
    EXPECT_EQ(center->Firewall, "unknown");
    EXPECT_EQ(center->AutoUpdate, "unknown");
    hold->Open();
    EXPECT_TRUE(allEnded(60s)) << running() << " background tasks never ended";
}

}  // namespace
}  // namespace vadrelo::collect
