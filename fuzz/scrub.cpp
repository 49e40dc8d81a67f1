// The privacy scrubber over texts of any content, with a configuration that also comes from
// the input (profile folders, names and the computer name are read from the machine).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "input.hpp"
#include "privacy/scrub.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vadrelo::fuzz::Input in(data, size);
    vadrelo::privacy::Config config;
    const auto list = [&in](std::vector<std::string>& out) {
        for (int n = in.byte() % 4; n > 0; --n) out.emplace_back(in.piece());
    };
    list(config.ProfileDirs);
    list(config.ProfileBases);
    list(config.UserNames);
    config.ComputerName = std::string(in.piece());
    const vadrelo::privacy::Scrubber scrubber = vadrelo::privacy::New(config);

    const std::string text(in.rest());
    const std::string named = scrubber.Text(text);
    const std::string paths = scrubber.PathsOnly(text);

    // Whole matches of valid texts are replaced by valid texts: valid input stays valid.
    bool valid = vadrelo::fuzz::validUTF8(text) && vadrelo::fuzz::validUTF8(config.ComputerName);
    for (const auto* list : {&config.ProfileDirs, &config.ProfileBases, &config.UserNames})
        for (const std::string& s : *list) valid = valid && vadrelo::fuzz::validUTF8(s);
    if (valid) {
        vadrelo::fuzz::expectUTF8("Scrubber::Text", named);
        vadrelo::fuzz::expectUTF8("Scrubber::PathsOnly", paths);
    }
    return 0;
}
