// Text decoders and date/version parsers over registry values and files of any content:
// every text they give must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "input.hpp"
#include "parse/dates.hpp"
#include "parse/text.hpp"

using vadrelo::fuzz::expectUTF8;
namespace parse = vadrelo::parse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    expectUTF8("DecodeText", parse::DecodeText(all));
    expectUTF8("UTF16LEToString", parse::UTF16LEToString(all));
    expectUTF8("utf16Text LE", parse::utf16Text(all, false));
    expectUTF8("utf16Text BE", parse::utf16Text(all, true));

    vadrelo::fuzz::Input in(data, size);
    const auto n = [&in] { return static_cast<int64_t>(in.number(8)); };
    const int64_t major = n(), minor = n(), build = n(), revision = n();
    (void)parse::VersionString(major, minor, build, revision);
    (void)parse::FiletimeToTime(static_cast<uint64_t>(n()));
    (void)parse::UnixToRFC3339(n());
    const int y = static_cast<int>(n()), m = static_cast<int>(n()), d = static_cast<int>(n());
    const std::string iso = parse::isoDate(y, m, d);
    if (!iso.empty() && !parse::validDate(y, m, d)) vadrelo::fuzz::fail("isoDate of an invalid date", iso);

    const std::string_view name = in.piece();
    (void)parse::FixProductName(name, static_cast<int>(major), static_cast<int>(build));
    const std::string_view language = in.piece();
    (void)parse::LangTag(language, in.piece());
    const std::string date = parse::UninstallDate(in.rest());
    if (!date.empty() && date.size() != 10) vadrelo::fuzz::fail("UninstallDate not YYYY-MM-DD", date);
    return 0;
}
