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

// The sections' tasks deliver here, and the runner's thread is the one waiter for all of
// them: a section's task does the work, nothing else waits on its behalf. Shared with the
// tasks, so an abandoned one that delivers late writes into a board nobody reads.
struct board {
    struct slot {
        std::shared_ptr<Context> ctx;
        ApplyFn apply;
        bool failed = false;
    };
    std::mutex mu;
    std::condition_variable cv;
    std::vector<slot> slots;
    std::deque<size_t> arrived;  // indexes of delivered slots, in order of delivery
};

Duration since(Clock::time_point start) { return std::chrono::duration_cast<Duration>(Clock::now() - start); }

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
    if (errs_.size() >= MaxEntries) return;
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

// Starts each section's task and hands back their outcomes in order of arrival, giving up on
// a section once its budget and the grace have passed.
class sectionWaiter {
public:
    sectionWaiter(const std::vector<Section>& sections, Duration graceTime, base::ThreadStarter start)
        : board_(std::make_shared<board>()) {
        board_->slots.resize(sections.size());
        for (size_t i = 0; i < sections.size(); ++i) launch(i, sections[i], graceTime, start);
    }

    bool Done() const { return waiting_.empty() && ready_.empty(); }

    outcome Next() {
        std::unique_lock lock(board_->mu);
        for (;;) {
            if (!ready_.empty()) {
                outcome o = std::move(ready_.front());
                ready_.pop_front();
                return o;
            }
            while (!board_->arrived.empty()) {
                const size_t i = board_->arrived.front();
                board_->arrived.pop_front();
                auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                       [i](const pending& p) { return p.index == i; });
                if (it == waiting_.end()) continue;  // given up already: the late result is dropped
                board::slot& s = board_->slots[i];
                ready_.push_back(outcome{it->name, std::move(s.apply), s.ctx->Errors(), s.failed, since(it->begin)});
                waiting_.erase(it);
            }
            if (!ready_.empty()) continue;
            auto first = std::min_element(waiting_.begin(), waiting_.end(),
                                          [](const pending& a, const pending& b) { return a.giveUp < b.giveUp; });
            if (Clock::now() >= first->giveUp) {
                outcome o{first->name,
                          nullptr,
                          {model::ErrorEntry{first->name, "Časový limit vypršel, tato část chybí."}},
                          true,
                          since(first->begin)};
                waiting_.erase(first);
                return o;
            }
            board_->cv.wait_until(lock, first->giveUp, [&] { return !board_->arrived.empty(); });
        }
    }

private:
    struct pending {
        size_t index;
        std::string name;
        Clock::time_point begin, giveUp;
    };

    void launch(size_t i, const Section& s, Duration graceTime, base::ThreadStarter start) {
        const Clock::time_point begin = Clock::now();
        auto ctx = std::make_shared<Context>(s.name, begin + s.budget);
        board_->slots[i].ctx = ctx;
        auto b = board_;
        const bool started = start([b, i, ctx, collector = s.run]() {
            ApplyFn apply;
            bool failed = false;
            try {
                if (collector) apply = collector(*ctx);
            } catch (...) {
                ctx->Failf("", "neočekávaná chyba: %v", describe(std::current_exception()));
                apply = nullptr;
                failed = true;
            }
            std::lock_guard lock(b->mu);
            b->slots[i].apply = std::move(apply);
            b->slots[i].failed = failed;
            b->arrived.push_back(i);
            b->cv.notify_all();
        });
        // No task could be started (resources exhausted): the section fails, the run goes on.
        if (!started)
            ready_.push_back(failedOutcome(s.name, "no task could be started", begin));
        else
            waiting_.push_back(pending{i, s.name, begin, begin + s.budget + graceTime});
    }

    std::shared_ptr<board> board_;
    std::vector<pending> waiting_;  // started and neither delivered nor given up
    std::deque<outcome> ready_;
};

outcome runSection(const std::string& name, Duration budget, const Collector& collector, Duration graceTime,
                   base::ThreadStarter start) {
    sectionWaiter w({Section{name, budget, collector}}, graceTime, start);
    return w.Next();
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

    // Section tasks are detached and share the board, so that nothing on the way to the
    // last outcome (a failing progress callback included) can leave a joinable thread behind.
    Duration longest{0};
    for (const auto& s : sections) longest = std::max(longest, s.budget);
    sectionWaiter waiter(sections, graceTime, start);

    std::map<std::string, outcome> byName;
    while (!waiter.Done()) {
        outcome o = waiter.Next();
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
    // left of the run's longest wait, and never less than FinishMinimum.
    const Duration left = std::chrono::duration_cast<Duration>(begin + longest + graceTime - Clock::now());
    finish(doc, platformScrubber(std::max(left, FinishMinimum), opts.OnDebug), begin);
    return doc;
}

model::Diagnostics Run(const Options& opts) { return Run(opts, platformSections()); }

std::string shortError(const winapi::Error& err) {
    std::string text = err.IsPathError() ? err.Op + ": " + err.Text : err.Text;
    return model::TruncateRunes(base::ascii::Trim(text), kMaxShortError);
}

std::string shortError(const std::optional<winapi::Error>& err) { return err ? shortError(*err) : std::string(); }

std::string shortError(const base::Status<>& status) {
    return status.ok() ? std::string() : shortError(status.error());
}

}  // namespace vadrelo::collect
