// Server addresses come from the command line, report addresses from the server's answer;
// the latter is opened in the browser, so whatever passes must be a plain web address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/url.hpp"
#include "check.hpp"
#include "input.hpp"

namespace api = vadrelo::api;

namespace {

// Splits the input into a flag byte, a server address, a path segment and a report address. The
// server address is parsed and, if accepted, joined with the escaped segment; the report address
// goes through SafeReportURL, and whatever comes back is checked here independently. An empty
// result means refusal and passes.
void expectOpenable(std::string_view url, bool httpsOnly) {
    if (url.empty()) return;
    const bool https = url.starts_with("https://");
    // https always passes; http passes only when httpsOnly is false.
    if (!https && (httpsOnly || !url.starts_with("http://")))
        vadrelo::fuzz::fail("report address of another scheme", url);
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`')
            vadrelo::fuzz::fail("report address with an unsafe byte", url);
    const std::string_view rest = url.substr(https ? 8 : 7);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        vadrelo::fuzz::fail("report address without a plain host", url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vadrelo::fuzz::Input in(data, size);
    const uint8_t flags = in.byte();
    const std::string_view server = in.piece();
    const std::string_view segment = in.piece();
    const std::string_view report = in.rest();

    if (auto url = api::ParseServer(server)) {
        (void)api::JoinURL(url.value(), "/v1/" + api::PathEscape(segment));
    }
    const bool httpsOnly = flags & 1;
    expectOpenable(api::SafeReportURL(report, httpsOnly ? "https" : "http"), httpsOnly);
    return 0;
}
