// Scrubber benchmarks. The document runs compare the finishing steps (scrub + sanitise)
// with writing the same document as compact JSON (the streaming writer the upload uses),
// and a four times larger document with the base one; both ratios, of medians, are printed
// at the end of the run with the spread of the repetitions.

// <regex> trips GCC 12's maybe-uninitialized check inside std::function when built with
// the sanitizers; the comparison below is the only user.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "model/json.hpp"
#include "model/sanitize.hpp"
#include "privacy/scrub.hpp"
#include "privacy/sid.hpp"
#include "privacy_corpus.hpp"
#include "privacy_document.hpp"
#include "times.hpp"

namespace vadrelo::bench {
namespace {

const std::chrono::system_clock::time_point kNow{std::chrono::seconds(1714552200)};

// ---- Single texts --------------------------------------------------------------------

const std::vector<std::string>& texts() {
    static const std::vector<std::string> v = [] {
        Corpus c(1);
        std::vector<std::string> out;
        for (int i = 0; i < 20000; ++i) out.push_back(c.Text(50, 512));
        return out;
    }();
    return v;
}

std::int64_t totalBytes(const std::vector<std::string>& v) {
    std::int64_t n = 0;
    for (const auto& s : v) n += std::int64_t(s.size());
    return n;
}

void BM_Text(benchmark::State& state) {
    const privacy::Scrubber s = privacy::New(CorpusConfig());
    const auto& in = texts();
    std::string out, tmp;
    for (auto _ : state)
        for (const std::string& t : in) benchmark::DoNotOptimize(s.scrubInto(t, true, out, tmp));
    state.SetBytesProcessed(state.iterations() * totalBytes(in));
}
BENCHMARK(BM_Text);

void BM_PathsOnly(benchmark::State& state) {
    const privacy::Scrubber s = privacy::New(CorpusConfig());
    const auto& in = texts();
    std::string out, tmp;
    for (auto _ : state)
        for (const std::string& t : in) benchmark::DoNotOptimize(s.scrubInto(t, false, out, tmp));
    state.SetBytesProcessed(state.iterations() * totalBytes(in));
}
BENCHMARK(BM_PathsOnly);

// The SID pass: the hand matcher against <regex>, on the texts that hold the prefix.
std::vector<std::string> sidTexts() {
    std::vector<std::string> out;
    for (const auto& t : texts())
        if (t.find(privacy::SidPrefix) != std::string::npos) out.push_back(t);
    return out;
}

void BM_SidHand(benchmark::State& state) {
    const auto in = sidTexts();
    std::string buf;
    for (auto _ : state)
        for (const std::string& t : in) benchmark::DoNotOptimize(privacy::scrubSids(t, buf));
    state.SetBytesProcessed(state.iterations() * totalBytes(in));
}
BENCHMARK(BM_SidHand);

void BM_SidRegex(benchmark::State& state) {
    const auto in = sidTexts();
    const std::regex re("S-1-5-21-[0-9]+-[0-9]+-[0-9]+(-[0-9]+)?");
    for (auto _ : state)
        for (const std::string& t : in) benchmark::DoNotOptimize(std::regex_replace(t, re, "S-1-5-21-*"));
    state.SetBytesProcessed(state.iterations() * totalBytes(in));
}
BENCHMARK(BM_SidRegex);

// ---- Whole documents -----------------------------------------------------------------
//
// Each document run is repeated and the median repetition counts, with the fastest and the
// slowest beside it as the spread. The copy of the input and the freeing of the result are
// not timed.

constexpr int kRepetitions = 9;

const model::Diagnostics& document(int scale) {
    static std::map<int, model::Diagnostics> docs;
    auto it = docs.find(scale);
    if (it == docs.end()) it = docs.emplace(scale, MaximalDocument(scale, 42)).first;
    return it->second;
}

// Overwrites more memory than the caches hold, so that every timed run starts cold: else
// the base document, about the size of the last-level cache, would start partly cached
// and the four times larger one not, which says nothing about how the work grows.
void evictCaches() {
    static std::vector<unsigned char> junk(std::size_t(128) << 20);
    static unsigned char round = 0;
    std::memset(junk.data(), ++round, junk.size());
    benchmark::ClobberMemory();
}

// Times work(doc) on fresh copies of in.
template <class Work>
void onCopies(benchmark::State& state, const model::Diagnostics& in, Work work) {
    for (auto _ : state) {
        state.PauseTiming();
        model::Diagnostics doc = in;
        evictCaches();
        state.ResumeTiming();
        work(doc);
        state.PauseTiming();
        { model::Diagnostics drop = std::move(doc); }
        state.ResumeTiming();
    }
}

void BM_ScrubSanitize(benchmark::State& state) {
    const privacy::Scrubber s = privacy::New(CorpusConfig());
    onCopies(state, document(int(state.range(0))), [&](model::Diagnostics& doc) {
        s.Apply(&doc);
        model::Sanitize(doc, kNow);
    });
}
BENCHMARK(BM_ScrubSanitize)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(kRepetitions);

// The two halves on their own, to tell where the time goes.
void BM_Scrub(benchmark::State& state) {
    const privacy::Scrubber s = privacy::New(CorpusConfig());
    onCopies(state, document(int(state.range(0))), [&](model::Diagnostics& doc) { s.Apply(&doc); });
}
BENCHMARK(BM_Scrub)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(kRepetitions);

const model::Diagnostics& scrubbed(int scale) {
    static std::map<int, model::Diagnostics> docs;
    auto it = docs.find(scale);
    if (it == docs.end()) {
        model::Diagnostics d = document(scale);
        privacy::New(CorpusConfig()).Apply(&d);
        it = docs.emplace(scale, std::move(d)).first;
    }
    return it->second;
}

void BM_Sanitize(benchmark::State& state) {
    onCopies(state, scrubbed(int(state.range(0))), [](model::Diagnostics& doc) { model::Sanitize(doc, kNow); });
}
BENCHMARK(BM_Sanitize)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(kRepetitions);

// The base document as finishing leaves it, written as the upload is.
void BM_CompactJSON(benchmark::State& state) {
    model::Diagnostics doc = scrubbed(1);
    model::Sanitize(doc, kNow);
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
        std::string json = model::ToJSON(doc, false);
        bytes = json.size();
        benchmark::DoNotOptimize(json);
    }
    state.counters["json_bytes"] = double(bytes);
}
BENCHMARK(BM_CompactJSON)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(kRepetitions);

// ---- Ratios --------------------------------------------------------------------------

// Keeps, next to the usual console output, every repetition's mean time per iteration of
// every benchmark (keyed by function name and arguments).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0 || r.run_type != Run::RT_Iteration) continue;
            std::string key = r.run_name.function_name;
            if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
            times_[key].values.push_back(r.real_accumulated_time / double(r.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Times get(const std::string& key) const {
        auto it = times_.find(key);
        return it == times_.end() ? Times{} : it->second;
    }

private:
    std::map<std::string, Times> times_;
};

// The ratio of the medians, and the range the repetitions allow: the fastest numerator over
// the slowest denominator up to the other way round.
void printRatio(const char* what, const Times& num, const Times& den, double goal) {
    if (num.median() <= 0 || den.median() <= 0) {
        std::printf("%-48s not measured in this run\n", what);
        return;
    }
    const double r = num.median() / den.median();
    std::printf("%-48s %6.3f  [%.3f .. %.3f]  (goal <= %.1f: %s)\n", what, r, num.min() / den.max(),
                num.max() / den.min(), goal, r <= goal ? "met" : "NOT MET");
}

void printTime(const char* what, const Times& t) {
    if (t.median() > 0)
        std::printf("%-48s %8.1f ms  [%.1f .. %.1f, %zu runs]\n", what, t.median() * 1e3, t.min() * 1e3, t.max() * 1e3,
                    t.values.size());
}

}  // namespace
}  // namespace vadrelo::bench

int main(int argc, char** argv) {
    using namespace vadrelo::bench;
    // Repetitions of all benchmarks in random order, so that a busy spell of the machine
    // falls on each of them alike rather than on one; a later flag on the command line wins.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
    std::printf("note: built without optimisation or with sanitizers; the timings mean little\n");
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const Times both1 = reporter.get("BM_ScrubSanitize/1"), both4 = reporter.get("BM_ScrubSanitize/4");
    const Times json = reporter.get("BM_CompactJSON");
    std::printf("\nmedian of %d repetitions [fastest .. slowest]:\n", kRepetitions);
    printTime("  Apply, base document", reporter.get("BM_Scrub/1"));
    printTime("  Sanitize, base document", reporter.get("BM_Sanitize/1"));
    printTime("  Apply + Sanitize, base document", both1);
    printTime("  compact JSON (streaming write), base document", json);
    printTime("  Apply, 4x document", reporter.get("BM_Scrub/4"));
    printTime("  Sanitize, 4x document", reporter.get("BM_Sanitize/4"));
    printTime("  Apply + Sanitize, 4x document", both4);
    std::printf("\n");
    printRatio("RATIO (Apply + Sanitize) / streaming JSON write:", both1, json, 1.0);
    printRatio("RATIO (Apply + Sanitize) 4x document / base:", both4, both1, 4.5);
    return 0;
}
