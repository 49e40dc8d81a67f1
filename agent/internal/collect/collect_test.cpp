#include "collect/collect.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "collect/environment.hpp"
#include "collect/timed.hpp"
#include "winapi/fake/install.hpp"
#include "winapi/process.hpp"

namespace vadrelo::collect {
namespace {

using namespace std::chrono_literals;

// A one-shot signal between a test and the tasks it starts; shared so that an abandoned
// task may outlive the test body.
class latch {
public:
    void open() {
        std::lock_guard lock(mu_);
        open_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
};

struct part {
    std::string name, status;
    std::vector<model::ErrorEntry> errs;
    Duration took;
};

struct recorder {
    std::mutex mu;
    std::vector<part> parts;
    PartFn fn() {
        return
            [this](const std::string& n, const std::string& s, Duration took, const std::vector<model::ErrorEntry>& e) {
                std::lock_guard lock(mu);
                parts.push_back({n, s, e, took});
            };
    }
};

std::vector<std::string> sectionsOf(const std::vector<model::ErrorEntry>& errs) {
    std::vector<std::string> out;
    for (const auto& e : errs) out.push_back(e.Section + ": " + e.Message);
    return out;
}

// YYYY-MM-DDTHH:MM:SSZ
bool isDateTime(const std::string& s) {
    const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
    if (s.size() != shape.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
    }
    return true;
}

Options options(recorder& r) {
    Options o;
    o.Version = "0.1.0";
    o.Build = "legacy";
    o.Locale = "cs";
    o.Toolchain = "GCC 12";
    o.OnPart = r.fn();
    return o;
}

TEST(Run, HungSectionTimesOutWhileOthersFinish) {
    auto release = std::make_shared<latch>();
    auto ended = std::make_shared<latch>();
    recorder rec;
    // The hung section's budget leaves the others ample time to finish first on a loaded
    // machine.
    std::vector<Section> table = {
        {"hung", 1s,
         [release, ended](Context& ctx) -> ApplyFn {
             release->wait();
             ctx.Fail("late", "lost");  // lands in a context nobody reads any more
             ended->open();
             return [](model::Diagnostics& d) { d.System.OS.ProductName = "must not appear"; };
         }},
        {"quick", 5s,
         [](Context&) -> ApplyFn { return [](model::Diagnostics& d) { d.System.OS.ProductName = "Windows 11 Pro"; }; }},
        {"partial", 5s,
         [](Context& ctx) -> ApplyFn {
             ctx.Fail("x", "něco chybí");
             return nullptr;
         }},
    };
    model::Diagnostics doc = collect::Run(options(rec), table, 100ms);

    ASSERT_EQ(rec.parts.size(), 3u);
    EXPECT_EQ(rec.parts.back().name, "hung");
    EXPECT_EQ(rec.parts.back().status, "failed");
    EXPECT_GE(rec.parts.back().took, 150ms);
    EXPECT_EQ(sectionsOf(rec.parts.back().errs),
              (std::vector<std::string>{"hung: Časový limit vypršel, tato část chybí."}));
    EXPECT_EQ(doc.System.OS.ProductName, "Windows 11 Pro");
    EXPECT_EQ(sectionsOf(doc.Errors),
              (std::vector<std::string>{"hung: Časový limit vypršel, tato část chybí.", "partial.x: něco chybí"}));

    // The abandoned task finishes after Run has returned without touching freed state.
    release->open();
    ended->wait();
}

TEST(Run, ProgressInCompletionOrderEntriesInDeclaredOrder) {
    // Completion order is forced to c, b, a: each waits until the previous one was reported.
    auto bGo = std::make_shared<latch>();
    auto aGo = std::make_shared<latch>();
    recorder rec;
    Options opts = options(rec);
    auto inner = opts.OnPart;
    opts.OnPart = [&, inner](const std::string& n, const std::string& s, Duration took,
                             const std::vector<model::ErrorEntry>& e) {
        inner(n, s, took, e);
        if (n == "c") bGo->open();
        if (n == "b") aGo->open();
    };
    auto failing = [](std::shared_ptr<latch> go, std::string msg) {
        return [go, msg](Context& ctx) -> ApplyFn {
            if (go) go->wait();
            ctx.Fail("", msg);
            return nullptr;
        };
    };
    std::vector<Section> table = {
        {"a", 5s, failing(aGo, "first")},
        {"b", 5s, failing(bGo, "second")},
        {"c", 5s, failing(nullptr, "third")},
    };
    model::Diagnostics doc = collect::Run(opts, table, 1s);

    std::vector<std::string> order;
    for (const auto& p : rec.parts) order.push_back(p.name + "=" + p.status);
    EXPECT_EQ(order, (std::vector<std::string>{"c=partial", "b=partial", "a=partial"}));
    EXPECT_EQ(sectionsOf(doc.Errors), (std::vector<std::string>{"a: first", "b: second", "c: third"}));
}

TEST(Run, FailuresInCollectorAndApplyAreContained) {
    recorder rec;
    std::vector<Section> table = {
        {"throws", 5s,
         [](Context& ctx) -> ApplyFn {
             ctx.Fail("one", "první");
             ctx.Fail("two", "druhá");
             throw std::runtime_error("boom");
         }},
        {"badapply", 5s,
         [](Context& ctx) -> ApplyFn {
             ctx.Fail("", "před");
             return [](model::Diagnostics&) { throw std::logic_error("apply broke"); };
         }},
        {"fine", 5s,
         [](Context&) -> ApplyFn {
             return [](model::Diagnostics& d) { d.System.OS.ProductName = "Windows 10 Home"; };
         }},
        {"absent", 5s, nullptr},
    };
    model::Diagnostics doc = collect::Run(options(rec), table, 1s);

    std::map<std::string, std::string> status;
    for (const auto& p : rec.parts) status[p.name] = p.status;
    EXPECT_EQ(status["throws"], "failed");
    EXPECT_EQ(status["badapply"], "partial");
    EXPECT_EQ(status["fine"], "ok");
    EXPECT_EQ(status["absent"], "ok");
    EXPECT_EQ(doc.System.OS.ProductName, "Windows 10 Home");
    EXPECT_EQ(sectionsOf(doc.Errors), (std::vector<std::string>{
                                          "throws.one: první",
                                          "throws.two: druhá",
                                          "throws: neočekávaná chyba: boom",
                                          "badapply: před",
                                          "badapply: neočekávaná chyba: apply broke",
                                      }));
}

TEST(Run, DocumentDefaults) {
    recorder rec;
    model::Diagnostics doc = collect::Run(options(rec), std::vector<Section>{}, 1s);
    EXPECT_EQ(doc.SchemaVersion, 1);
    EXPECT_EQ(doc.Agent.Version, "0.1.0");
    EXPECT_EQ(doc.Agent.Build, "legacy");
    EXPECT_EQ(doc.Agent.Toolchain, "GCC 12");
    EXPECT_EQ(doc.Agent.Arch, "386");
    EXPECT_EQ(doc.Locale, "cs");
    EXPECT_EQ(doc.System.OS.Family, "unknown");
    EXPECT_EQ(doc.System.Computer.Chassis, "unknown");
    EXPECT_TRUE(isDateTime(doc.CollectedAt)) << doc.CollectedAt;
    EXPECT_GE(doc.DurationMs, 0);
    EXPECT_TRUE(rec.parts.empty());
}

TEST(PlatformSections, DeclaredOrderAndBudgets) {
    std::vector<std::string> got;
    for (const auto& s : platformSections()) got.push_back(s.name + "=" + std::to_string(s.budget.count()));
    EXPECT_EQ(got, (std::vector<std::string>{"system=20000", "devices=40000", "disks=50000", "autostart=40000",
                                             "applications=30000", "security=50000"}));
}

TEST(Context, FailDedupsAndCaps) {
    Context ctx("disks", Clock::now() + 1h);
    ctx.Fail("smart", "SMART nelze přečíst.");
    ctx.Fail("smart", "SMART nelze přečíst.");
    ctx.Fail("", "SMART nelze přečíst.");
    ctx.Failf("space", "Složku %s nelze přečíst: %v", "Temp", 5);
    EXPECT_EQ(sectionsOf(ctx.Errors()),
              (std::vector<std::string>{"disks.smart: SMART nelze přečíst.", "disks: SMART nelze přečíst.",
                                        "disks.space: Složku Temp nelze přečíst: 5"}));
    for (int i = 0; i < 60; ++i) ctx.Fail("n", "entry " + std::to_string(i));
    ASSERT_EQ(ctx.Errors().size(), MaxEntries);
    EXPECT_EQ(ctx.Errors().back().Message, "entry 36");
    EXPECT_FALSE(ctx.Expired());
    EXPECT_TRUE(Context("x", Clock::now() - 1ms).Expired());
    // A loop's budget is read at its first step and every `every`th after it.
    const Context late("x", Clock::now() - 1ms);
    for (size_t step : {0u, 32u, 64u}) EXPECT_TRUE(late.ExpiredAtStep(step, 32)) << step;
    for (size_t step : {1u, 31u, 33u}) EXPECT_FALSE(late.ExpiredAtStep(step, 32)) << step;
    EXPECT_FALSE(ctx.ExpiredAtStep(0, 32));
    // A format without arguments is used as it is.
    Context plain("x", Clock::now());
    plain.Failf("", "100% hotovo");
    EXPECT_EQ(plain.Errors().at(0).Message, "100% hotovo");
}

std::atomic<int> laterTasks{0};

TEST(Timed, ValueTimeoutAndFailure) {
    auto ok = timed(5s, [] { return 42; });
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.value, 42);

    auto release = std::make_shared<latch>();
    auto slow = timed(20ms, [release] {
        release->wait();
        return std::string("late");
    });
    EXPECT_FALSE(slow.ok);
    EXPECT_EQ(slow.value, "");
    release->open();

    auto thrown = timed(5s, []() -> int { throw std::runtime_error("x"); });
    EXPECT_FALSE(thrown.ok);

    std::atomic<bool> started{false};
    auto wait = later(5s, [&started] {
        started = true;
        return std::vector<int>{1, 2};
    });
    auto got = wait();
    EXPECT_TRUE(started);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.value, (std::vector<int>{1, 2}));
    EXPECT_EQ(wait().value, got.value);  // asking again gives the same answer
}

TEST(Timed, WaitingUntilTheCallersDeadline) {
    auto release = std::make_shared<std::promise<void>>();
    auto gate = release->get_future().share();
    auto slow = later(30s, [gate] {
        gate.wait();
        return 7;
    });
    const auto begin = Clock::now();
    EXPECT_FALSE(slow.Until(begin + 50ms).ok);
    EXPECT_LT(Clock::now() - begin, 15s) << "waited past the deadline";
    release->set_value();
    const auto got = slow();
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.value, 7);
    // An answer already there is given even when the deadline has passed.
    EXPECT_EQ(slow.Until(begin).value, 7);
}

bool noThread(std::function<void()>) { return false; }

// A waiter's task is the only one: it delivers itself. An answer after the limit is not ok,
// also when the waiter asks after it has arrived.
TEST(Timed, LaterRunsOneTaskAndKeepsItsLimit) {
    int tasks = 0;
    auto counting = [](std::function<void()> fn) {
        ++laterTasks;
        return base::StartDetached(std::move(fn));
    };
    laterTasks = 0;
    auto quick = later(
        5s, [] { return 7; }, counting);
    EXPECT_EQ(quick().value, 7);
    EXPECT_TRUE(quick().ok);
    tasks = laterTasks.load();
    EXPECT_EQ(tasks, 1);

    auto ended = std::make_shared<latch>();
    auto slow = later(30ms, [ended] {
        std::this_thread::sleep_for(80ms);
        ended->open();
        return 1;
    });
    ended->wait();
    EXPECT_FALSE(slow().ok);

    auto thrown = later(5s, []() -> int { throw std::runtime_error("x"); });
    EXPECT_FALSE(thrown().ok);
    auto none = later(
        5s, [] { return 1; }, noThread);
    EXPECT_FALSE(none().ok);
}

TEST(Timed, NoTaskCanBeStarted) {
    bool ran = false;
    auto t = timed(
        5s, [&ran] { return ran = true; }, noThread);
    EXPECT_FALSE(t.ok);
    auto w = later(
        5s, [&ran] { return ran = true; }, noThread);
    EXPECT_FALSE(w().ok);
    EXPECT_FALSE(ran);
}

// A task whose answer is a Result answers one Result: its own value or error when it ended
// in time, LateError when it did not, threw, or never started.
TEST(Timed, LaterOverAResultAnswersOneResult) {
    using answer = base::Result<int>;
    auto release = std::make_shared<latch>();
    struct testCase {
        const char* name;
        std::function<answer()> fn;
        base::ThreadStarter start;
        std::optional<int> value;
        uint32_t code;
    };
    const testCase cases[] = {
        {"value", [] { return answer(7); }, base::StartDetached, 7, 0},
        {"own error",
         [] {
             base::Error gone = base::TextError("gone");
             gone.Code = 5;
             return answer(gone);
         },
         base::StartDetached, std::nullopt, 5},
        {"late",
         [release] {
             release->wait();
             return answer(1);
         },
         base::StartDetached, std::nullopt, ErrorLate},
        {"thrown", []() -> answer { throw std::runtime_error("x"); }, base::StartDetached, std::nullopt, ErrorLate},
        {"no task", [] { return answer(1); }, noThread, std::nullopt, ErrorLate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = later(30ms, c.fn, c.start);
        const answer got = w();
        ASSERT_EQ(got.ok(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(*got, *c.value);
        } else {
            EXPECT_EQ(got.error().Code, c.code) << got.error().Text;
            EXPECT_EQ(IsLate(got.error()), c.code == ErrorLate);
        }
    }
    release->open();
}

TEST(Run, SectionsWithoutTasksFailAndTheRunGoesOn) {
    recorder rec;
    std::vector<Section> table = {
        {"system", 5s, [](Context&) -> ApplyFn { return nullptr; }},
        {"disks", 5s, [](Context&) -> ApplyFn { return nullptr; }},
    };
    model::Diagnostics doc = collect::Run(options(rec), table, 1s, noThread);
    EXPECT_EQ(sectionsOf(doc.Errors), (std::vector<std::string>{"system: neočekávaná chyba: no task could be started",
                                                                "disks: neočekávaná chyba: no task could be started"}));
    ASSERT_EQ(rec.parts.size(), 2u);
    EXPECT_EQ(rec.parts[0].status, "failed");

    outcome o = runSection(
        "devices", 5s, [](Context&) -> ApplyFn { return nullptr; }, 1s, noThread);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(sectionsOf(o.errs), (std::vector<std::string>{"devices: neočekávaná chyba: no task could be started"}));
}

std::atomic<int> startedTasks{0};
bool countingStarter(std::function<void()> fn) {
    ++startedTasks;
    return base::StartDetached(std::move(fn));
}

// The runner's own thread waits for every section: a task per section and no more, also
// when one of them overruns.
TEST(Run, OneTaskPerSectionAndNoWaiterTasks) {
    auto release = std::make_shared<latch>();
    recorder rec;
    std::vector<Section> table = {
        {"a", 5s, [](Context&) -> ApplyFn { return nullptr; }},
        {"hung", 200ms,
         [release](Context&) -> ApplyFn {
             release->wait();
             return nullptr;
         }},
        {"c", 5s, [](Context&) -> ApplyFn { return nullptr; }},
    };
    startedTasks = 0;
    collect::Run(options(rec), table, 50ms, countingStarter);
    release->open();
    EXPECT_EQ(startedTasks.load(), 3);
    ASSERT_EQ(rec.parts.size(), 3u);
    EXPECT_EQ(rec.parts.back().name, "hung");
    EXPECT_EQ(rec.parts.back().status, "failed");
}

TEST(Run, FailingProgressCallbackReachesTheCallerWithSectionsStillRunning) {
    auto release = std::make_shared<latch>();
    std::vector<Section> table = {
        {"quick", 5s, [](Context&) -> ApplyFn { return nullptr; }},
        {"slow", 5s,
         [release](Context&) -> ApplyFn {
             release->wait();
             return nullptr;
         }},
    };
    Options opts;
    opts.OnPart = [](const std::string&, const std::string&, Duration, const std::vector<model::ErrorEntry>&) {
        throw std::runtime_error("console gone");
    };
    EXPECT_THROW(collect::Run(opts, table, 1s), std::runtime_error);
    release->open();  // the slow section delivers into a queue nobody reads
}

// Built once and read by every task, as the environment and the platform's tables are.
const std::vector<std::string>& sharedTable() {
    static const std::vector<std::string> table(16, std::string(64, 'x'));
    return table;
}

// Runs a section that calls read for ever and is abandoned; returns once it is reading.
void abandonReader(std::function<void()> read) {
    auto reading = std::make_shared<latch>();
    std::vector<Section> table = {{"stuck", 1ms, [reading, read](Context&) -> ApplyFn {
                                       reading->open();
                                       for (;;) read();
                                   }}};
    (void)collect::Run(Options{}, table, 1ms);
    reading->wait();
}

// A section abandoned while it reads the shared table; the process then ends as the
// program does.
[[noreturn]] void abandonReaderAndExit(int code) {
    sharedTable();
    abandonReader([] {
        [[maybe_unused]] volatile char sink = 0;
        for (const auto& s : sharedTable()) sink = s[s.size() - 1];
    });
    winapi::ExitNow(code);
}

TEST(RunDeathTest, AbandonedTaskReadsSharedStateUntilTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(abandonReaderAndExit(7), testing::ExitedWithCode(7), "");
}

// A test program ends through exit handlers: an abandoned task that still reads the
// environment must not see it destroyed.
[[noreturn]] void abandonEnvironmentReaderAndExit(int code) {
    winapi::fake::FakeMachine m;
    m.system.windowsDirectory = "C:\\Windows-with-a-name-too-long-for-inline-storage";
    winapi::fake::FakeMachineScope scope(m);
    (void)env();
    abandonReader([] { [[maybe_unused]] volatile char sink = env().windir.back(); });
    std::exit(code);
}

TEST(RunDeathTest, AbandonedTaskReadsTheEnvironmentThroughExitHandlers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(abandonEnvironmentReaderAndExit(7), testing::ExitedWithCode(7), "");
}

TEST(ShortError, Table) {
    winapi::Error open;
    open.Op = "open";
    open.Path = "C:\\Users\\jan\\Desktop\\x.lnk";
    open.Code = 2;
    open.Text = "The system cannot find the file specified.";
    winapi::Error padded;
    padded.Text = "  Access is denied.\r\n";
    winapi::Error longText;
    for (int i = 0; i < 300; ++i) longText.Text += "ž";
    struct tc {
        std::optional<winapi::Error> err;
        std::string want;
    };
    const std::vector<tc> cases = {
        {std::nullopt, ""},
        {open, "open: The system cannot find the file specified."},
        {padded, "Access is denied."},
        {base::TextError("file too large"), "file too large"},
        {longText, longText.Text.substr(0, 400)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case #" + std::to_string(i));
        EXPECT_EQ(shortError(cases[i].err), cases[i].want);
    }
}

}  // namespace
}  // namespace vadrelo::collect
