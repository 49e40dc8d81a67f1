// Text decoders and date/version parsers over registry values and files of any content:
// every text they give must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.hpp"
#include "input.hpp"
#include "parse/dates.hpp"
#include "parse/text.hpp"
#include "parse/utf16.hpp"

using vadrelo::fuzz::expectUTF8;
namespace parse = vadrelo::parse;

// Passes the input through the text decoders, then reads it again from the start as numbers and
// pieces for the version, date, product name and language parsers. Decoded texts must be valid
// UTF-8, and dates that come back non-empty must be valid; the other parsers are only run, their
// results dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::string decoded = parse::DecodeText(all);
    expectUTF8("DecodeText", decoded);
    // Valid UTF-8 without a mark or zero bytes cannot be taken for UTF-16.
    const bool marked = all.starts_with("\xEF\xBB\xBF") || all.starts_with("\xFF\xFE") || all.starts_with("\xFE\xFF");
    if (!marked && all.find('\0') == std::string_view::npos && vadrelo::fuzz::validUTF8(all) && decoded != all)
        vadrelo::fuzz::fail("DecodeText changed valid UTF-8", all);
    expectUTF8("UTF16LEToString", parse::UTF16LEToString(all));
    expectUTF8("UTF16TextToString LE", parse::UTF16TextToString(all, false));
    expectUTF8("UTF16TextToString BE", parse::UTF16TextToString(all, true));
    // An odd last byte is dropped: 5 bytes give 2 units, and 4 bytes are copied. Copying also
    // avoids reading units from an unaligned address.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    expectUTF8("FromUTF16", parse::FromUTF16(units));

    vadrelo::fuzz::Input in(data, size);
    const auto n = [&in] { return static_cast<int64_t>(in.number(8)); };
    // Each initialiser is complete before the next begins, so the four numbers are read in this
    // order.
    const int64_t major = n(), minor = n(), build = n(), revision = n();
    (void)parse::VersionString(major, minor, build, revision);
    (void)parse::FiletimeToTime(static_cast<uint64_t>(n()));
    (void)parse::UnixToRFC3339(n());
    // The casts narrow 64 bits to int, so negative and huge parts occur too.
    const int y = static_cast<int>(n()), m = static_cast<int>(n()), d = static_cast<int>(n());
    const std::string iso = parse::isoDate(y, m, d);
    // Checked one way only: an empty result is accepted for any date.
    if (!iso.empty() && !parse::validDate(y, m, d)) vadrelo::fuzz::fail("isoDate of an invalid date", iso);

    const std::string_view name = in.piece();
    (void)parse::FixProductName(name, static_cast<int>(major), static_cast<int>(build));
    // Read in its own statement, because two reads among the arguments of one call would have no
    // fixed order.
    const std::string_view language = in.piece();
    (void)parse::LangTag(language, in.piece());
    const std::string date = parse::UninstallDate(in.rest());
    if (!date.empty()) {
        bool shape = date.size() == 10;
        for (size_t i = 0; shape && i < date.size(); ++i)
            shape = (i == 4 || i == 7) ? date[i] == '-' : date[i] >= '0' && date[i] <= '9';
        const auto part = [&date](size_t at, size_t n) { return std::stoi(date.substr(at, n)); };
        // The shape is tested first, since std::stoi throws on text without digits. 2024-02-30 has
        // the right shape, so only validDate can refuse it.
        if (!shape || !parse::validDate(part(0, 4), part(5, 2), part(8, 2)))
            vadrelo::fuzz::fail("UninstallDate gave no valid YYYY-MM-DD", date);
    }
    return 0;
}
