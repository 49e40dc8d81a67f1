// The finishing steps (scrub + sanitise) against the streaming write of the same document, in
// the program's own build (i686, optimised for size, no vector instructions), as the native
// privacy_bench measures them for the host. Run under Wine by bench/pipeline-bench.
//   pipeline_bench.exe [REPETITIONS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/json.hpp"
#include "model/sanitize.hpp"
#include "privacy/scrub.hpp"
#include "privacy_corpus.hpp"
#include "privacy_document.hpp"
#include "times.hpp"

namespace {

using namespace vadrelo;
using Clock = std::chrono::steady_clock;

const std::chrono::system_clock::time_point kNow{std::chrono::seconds(1714552200)};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each step's time per repetition, in milliseconds.
void print(const char* what, const bench::Times& t) {
    std::printf("  %-36s %8.1f ms  [%.1f .. %.1f, %zu runs]\n", what, t.median(), t.min(), t.max(), t.values.size());
}

// More memory than the caches hold, written before each timed step, so that every one
// starts cold as in the host benchmark.
void evictCaches() {
    static std::vector<unsigned char> junk(std::size_t(64) << 20);
    static unsigned char round = 0;
    std::memset(junk.data(), ++round, junk.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const model::Diagnostics base = bench::MaximalDocument(1, 42);
    const privacy::Scrubber scrubber = privacy::New(bench::CorpusConfig());
    bench::Times apply, sanitize, both, write;
    model::Diagnostics finished;
    for (int r = 0; r < reps; ++r) {
        model::Diagnostics doc = base;
        evictCaches();
        const Clock::time_point start = Clock::now();
        scrubber.Apply(&doc);
        const double a = msSince(start);
        const Clock::time_point mid = Clock::now();
        model::Sanitize(doc, kNow);
        const double s = msSince(mid);
        apply.values.push_back(a);
        sanitize.values.push_back(s);
        both.values.push_back(a + s);
        if (r == 0) finished = std::move(doc);
    }
    std::size_t bytes = 0;
    for (int r = 0; r < reps; ++r) {
        evictCaches();
        const Clock::time_point start = Clock::now();
        const std::string json = model::ToJSON(finished, false);
        write.values.push_back(msSince(start));
        bytes = json.size();
    }
    std::printf("base document (%zu bytes of compact JSON), median [fastest .. slowest]:\n", bytes);
    print("Apply", apply);
    print("Sanitize", sanitize);
    print("Apply + Sanitize", both);
    print("compact JSON (streaming write)", write);
    std::printf("RATIO (Apply + Sanitize) / streaming JSON write: %.3f  [%.3f .. %.3f]\n",
                both.median() / write.median(), both.min() / write.max(), both.max() / write.min());
    return 0;
}
