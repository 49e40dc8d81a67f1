#pragma once

// Deterministic texts for the scrubber benchmarks: plain words mixed with profile paths,
// other paths, user and computer names and account SIDs. About three texts in ten are made of
// Czech words, the others of English ones; names and paths come in both.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "privacy/scrub.hpp"

namespace vadrelo::bench {

class Corpus {
public:
    explicit Corpus(std::uint32_t seed) : rng_(seed) {}

    // A text of between minLen and maxLen bytes (whole pieces; the last one may end it early).
    std::string Text(std::size_t minLen, std::size_t maxLen);
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

private:
    std::string piece(bool czech);
    std::mt19937 rng_;
};

// The configuration a finishing step would build on the machine the corpus describes.
privacy::Config CorpusConfig();

}  // namespace vadrelo::bench
