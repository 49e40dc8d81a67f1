// Command lines from autostart entries and services are free-form text written by anyone.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input.hpp"
#include "parse/command.hpp"

namespace parse = vadrelo::parse;

// The results are dropped: only a crash, a sanitizer report or an escaping exception counts as a
// failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    (void)parse::SplitCommand(all);
    (void)parse::ExeCandidates(all);
    (void)parse::RundllTarget(all);
    (void)parse::BaseName(all);
    (void)parse::TrimQuotes(all);
    (void)parse::hasProgramExt(all);
    vadrelo::fuzz::Input in(data, size);
    // Reads from the first byte again. The folder is taken in its own statement because the order
    // of evaluating arguments is not fixed.
    const std::string_view windir = in.piece();
    (void)parse::NormalizeNTPath(in.rest(), windir);
    return 0;
}
