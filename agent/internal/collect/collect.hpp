// The section runner: six sections collected side by side under time budgets, applied to
// the document in a fixed order, then finished (post-processing, scrubbing, sanitising).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.hpp"
#include "base/thread.hpp"
#include "model/diagnostics.hpp"
#include "winapi/files.hpp"

namespace vadrelo::collect {

using Clock = std::chrono::steady_clock;
using Duration = std::chrono::milliseconds;

inline constexpr size_t MaxEntries = 40;  // error entries kept per section run
inline constexpr Duration Grace = std::chrono::seconds(8);
// The least time the finishing step waits for the scrubber's inputs.
inline constexpr Duration FinishMinimum = std::chrono::seconds(2);

// One section run's deadline and error entries. Written only by the section's own task.
class Context {
public:
    Context(std::string section, Clock::time_point deadline) : section_(std::move(section)), deadline_(deadline) {}

    // Records an entry under the section, or "section.part" when part is not empty.
    // Duplicates and entries beyond the 40th are dropped.
    void Fail(std::string_view part, std::string_view message);

    template <class... A>
    void Failf(std::string_view part, std::string_view format, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            Fail(part, format);
        } else {
            const base::Arg list[] = {base::Arg(args)...};
            Fail(part, base::Format(format, list));
        }
    }

    // True once the deadline has passed; collectors poll it and stop early.
    bool Expired() const { return Clock::now() > deadline_; }
    // Expired, read only at every `every`th step of a loop, so that a long loop does not read
    // the clock for each item.
    bool ExpiredAtStep(size_t step, size_t every) const { return step % every == 0 && Expired(); }

    const std::string& Section() const { return section_; }
    Clock::time_point Deadline() const { return deadline_; }
    const std::vector<model::ErrorEntry>& Errors() const { return errs_; }

private:
    std::string section_;
    Clock::time_point deadline_;
    std::vector<model::ErrorEntry> errs_;
};

// Writes a section's findings into the document; runs on the runner's task only.
using ApplyFn = std::function<void(model::Diagnostics&)>;
// A section's collector: reads the machine, records failures in the context, and returns
// how to apply its findings (or nothing).
using Collector = std::function<ApplyFn(Context&)>;

struct Section {
    std::string name;
    Duration budget;
    Collector run;  // empty: the section is not collected and keeps the defaults
};

// A technical note for the -debug output.
using DebugFn = std::function<void(const std::string& line)>;

// Progress of one finished section: name, "ok" | "partial" | "failed", duration, entries.
using PartFn = std::function<void(const std::string& name, const std::string& status, Duration took,
                                  const std::vector<model::ErrorEntry>& errs)>;

struct Options {
    std::string Version;
    std::string Build;
    std::string Locale;
    std::string Toolchain;  // compiler and runtime text, written as Agent.Toolchain ("go")
    PartFn OnPart;          // may be empty
    DebugFn OnDebug;        // may be empty
};

// The program's six sections in declared order (the environment is gathered first).
std::vector<Section> platformSections();

// The whole collection with the program's sections. Never fails.
model::Diagnostics Run(const Options& opts);

// Collection over a given section table; graceTime is added to every budget before a
// section is given up (tests use short budgets and grace, and may give a thread starter).
model::Diagnostics Run(const Options& opts, const std::vector<Section>& sections, Duration graceTime = Grace,
                       base::ThreadStarter start = base::StartDetached);

// One section's outcome.
struct outcome {
    std::string name;
    ApplyFn apply;  // empty when the section failed or had nothing to apply
    std::vector<model::ErrorEntry> errs;
    bool failed = false;
    Duration took{0};
};

// Runs a collector in a task of its own, waiting at most budget + graceTime. A collector
// that overruns is abandoned: it keeps running and its late result is dropped. A task that
// cannot be started fails the section.
outcome runSection(const std::string& name, Duration budget, const Collector& collector, Duration graceTime = Grace,
                   base::ThreadStarter start = base::StartDetached);

// The document with its defaults, before any section is applied.
model::Diagnostics newDocument(const Options& opts, std::chrono::system_clock::time_point start);

// Applies outcomes in declared order, appending each section's entries to the document.
void applyOutcomes(model::Diagnostics& doc, std::vector<outcome>& outcomes);

// "failed", "ok" or "partial".
std::string statusOf(const outcome& o);

// An exception rendered as text (what() of standard exceptions).
std::string describe(std::exception_ptr e);

// Short technical text of an error: for a path error the operation and the cause (the path
// left out), else the text; trimmed and cut to 200 characters. Empty for no error.
std::string shortError(const winapi::Error& err);
std::string shortError(const std::optional<winapi::Error>& err);
std::string shortError(const base::Status<>& status);

}  // namespace vadrelo::collect
