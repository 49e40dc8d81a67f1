#include "collect/collect.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "base/ascii.hpp"
#include "base/thread.hpp"
#include "collect/finish.hpp"
#include "model/sanitize.hpp"
#include "model/text.hpp"
#include "parse/rfc3339.hpp"

namespace vadrelo::collect {
namespace {

constexpr int kMaxShortError = 200;

// Outcomes in order of arrival.
class outcomeQueue {
public:
    void push(outcome o) {
        std::lock_guard lock(mu_);
        items_.push_back(std::move(o));
        cv_.notify_one();
    }
    outcome pop() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return !items_.empty(); });
        outcome o = std::move(items_.front());
        items_.pop_front();
        return o;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<outcome> items_;
};

// What a collector task hands back; shared with the task, which may outlive the wait.
struct delivery {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    ApplyFn apply;
    bool failed = false;
};

Duration since(Clock::time_point start) {
    return std::chrono::duration_cast<Duration>(Clock::now() - start);
}

outcome failedOutcome(const std::string& name, const std::string& why, Clock::time_point start) {
    return outcome{name, nullptr, {model::ErrorEntry{name, "neočekávaná chyba: " + why}}, true, since(start)};
}

}  // namespace

void Context::Fail(std::string_view part, std::string_view message) {
    model::ErrorEntry e;
    e.Section = part.empty() ? section_ : section_ + "." + std::string(part);
    e.Message = std::string(message);
    for (const auto& have : errs_) {
        if (have.Section == e.Section && have.Message == e.Message) return;
    }
    if (errs_.size() >= maxEntries) return;
    errs_.push_back(std::move(e));
}

std::string describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s ? s : "";
    } catch (...) {
        return "unknown exception";
    }
}

outcome runSection(const std::string& name, Duration budget, const Collector& collector, Duration graceTime,
                   base::ThreadStarter start) {
    Clock::time_point begin = Clock::now();
    auto ctx = std::make_shared<Context>(name, begin + budget);
    auto box = std::make_shared<delivery>();

    // The task owns the context and the delivery box, so an abandoned one never touches
    // freed state.
    const bool started = start([ctx, box, collector]() {
        ApplyFn apply;
        bool failed = false;
        try {
            if (collector) apply = collector(*ctx);
        } catch (...) {
            ctx->Failf("", "neočekávaná chyba: %v", describe(std::current_exception()));
            apply = nullptr;
            failed = true;
        }
        std::lock_guard lock(box->mu);
        box->apply = std::move(apply);
        box->failed = failed;
        box->done = true;
        box->cv.notify_all();
    });
    // No task could be started (resources exhausted): the section fails, the run goes on.
    if (!started) return failedOutcome(name, "no task could be started", begin);

    std::unique_lock lock(box->mu);
    if (box->cv.wait_for(lock, budget + graceTime, [&] { return box->done; })) {
        return outcome{name, std::move(box->apply), ctx->Errors(), box->failed, since(begin)};
    }
    return outcome{name, nullptr, {model::ErrorEntry{name, "Časový limit vypršel, tato část chybí."}}, true,
                   since(begin)};
}

std::string statusOf(const outcome& o) {
    if (o.failed) return "failed";
    return o.errs.empty() ? "ok" : "partial";
}

void applyOutcomes(model::Diagnostics& doc, std::vector<outcome>& outcomes) {
    for (auto& o : outcomes) {
        if (o.apply) {
            try {
                o.apply(doc);
            } catch (...) {
                o.errs.push_back(model::ErrorEntry{o.name, "neočekávaná chyba: " + describe(std::current_exception())});
            }
        }
        doc.Errors.insert(doc.Errors.end(), o.errs.begin(), o.errs.end());
    }
}


model::Diagnostics newDocument(const Options& opts, std::chrono::system_clock::time_point start) {
    model::Diagnostics doc;
    doc.SchemaVersion = 1;
    doc.Agent.Version = opts.Version;
    doc.Agent.Build = opts.Build;
    doc.Agent.Toolchain = opts.Toolchain;
    doc.Agent.Arch = "386";
    doc.CollectedAt = parse::FormatRFC3339(start);
    doc.Locale = opts.Locale;
    doc.System.OS.Family = "unknown";
    doc.System.Computer.Chassis = "unknown";
    return doc;
}

model::Diagnostics Run(const Options& opts, const std::vector<Section>& sections, Duration graceTime,
                       base::ThreadStarter start) {
    Clock::time_point begin = Clock::now();
    model::Diagnostics doc = newDocument(opts, std::chrono::system_clock::now());

    // Section tasks are detached and share the queue, so that nothing on the way to the
    // last outcome (a failing progress callback included) can leave a joinable thread behind.
    auto queue = std::make_shared<outcomeQueue>();
    Duration longest{0};
    for (const auto& s : sections) {
        longest = std::max(longest, s.budget);
        const bool started =
            start([queue, s, graceTime, start] { queue->push(runSection(s.name, s.budget, s.run, graceTime, start)); });
        if (!started) queue->push(failedOutcome(s.name, "no task could be started", Clock::now()));
    }

    std::map<std::string, outcome> byName;
    for (size_t i = 0; i < sections.size(); ++i) {
        outcome o = queue->pop();
        if (opts.OnPart) opts.OnPart(o.name, statusOf(o), o.took, o.errs);
        std::string name = o.name;
        byName.emplace(std::move(name), std::move(o));
    }

    std::vector<outcome> ordered;
    ordered.reserve(sections.size());
    for (const auto& s : sections) {
        auto it = byName.find(s.name);
        if (it != byName.end()) ordered.push_back(std::move(it->second));
    }
    applyOutcomes(doc, ordered);

    // The scrubber's inputs may block (names from a domain controller); they get what is
    // left of the run's longest wait, and never less than finishMinimum.
    const Duration left = std::chrono::duration_cast<Duration>(begin + longest + graceTime - Clock::now());
    finish(doc, platformScrubber(std::max(left, finishMinimum), opts.OnDebug), begin);
    return doc;
}

model::Diagnostics Run(const Options& opts) { return Run(opts, platformSections()); }

winapi::Error collectError(std::string text) {
    winapi::Error e;
    e.Text = std::move(text);
    return e;
}

std::string shortError(const winapi::Error& err) {
    std::string text = err.IsPathError() ? err.Op + ": " + err.Text : err.Text;
    return model::TruncateRunes(base::ascii::Trim(text), kMaxShortError);
}

std::string shortError(const std::optional<winapi::Error>& err) { return err ? shortError(*err) : std::string(); }

std::string shortError(const base::Status<>& status) { return status.ok() ? std::string() : shortError(status.error()); }

}  // namespace vadrelo::collect
