// The collectors' own readings of outside data: update times and dates, FILETIME bytes,
// version comparison, Chrome extension ids and locale names, the messages of an extension,
// antivirus rows and Defender's answer, and the driver and uninstall records of a registry
// given as .reg text. Dates come out in their shapes and years, counts and ages within their
// limits, every text of a record valid UTF-8.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "check.hpp"
#include "collect/apps.hpp"
#include "collect/browser_extensions.hpp"
#include "collect/devices.hpp"
#include "collect/security.hpp"
#include "input.hpp"
#include "parse/browser.hpp"
#include "parse/dates.hpp"
#include "parse/security.hpp"
#include "parse/utf16.hpp"
#include "winapi/fake/install.hpp"
#include "winapi/fake/machine.hpp"
#include "winapi/fake/regfile.hpp"
#include "winapi/registry.hpp"

namespace {

namespace collect = vadrelo::collect;
namespace parse = vadrelo::parse;
namespace winapi = vadrelo::winapi;
namespace fake = vadrelo::winapi::fake;
using vadrelo::fuzz::expectUTF8;
using vadrelo::fuzz::fail;
using vadrelo::fuzz::Input;

// An empty text passes, so callers check the length first.
bool digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "YYYY-MM-DD" of a year within 1980..2100.
bool isoDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    // The digits are checked before std::stoi, which would accept blanks and signs and throws
    // where it finds no number.
    if (!digits(s.substr(0, 4)) || !digits(s.substr(5, 2)) || !digits(s.substr(8, 2))) return false;
    return parse::validDate(std::stoi(std::string(s.substr(0, 4))), std::stoi(std::string(s.substr(5, 2))),
                            std::stoi(std::string(s.substr(8, 2))));
}

// "YYYY-MM-DDTHH:MM:SSZ" of a valid date.
bool rfc3339(std::string_view s) {
    // The length comes first, since substr throws when it starts past the end. Two-digit texts
    // sort like their numbers, so "09" < "24" holds and "24" fails as an hour; a leap second,
    // "60", fails too.
    return s.size() == 20 && isoDate(s.substr(0, 10)) && s[10] == 'T' && s[13] == ':' && s[16] == ':' && s[19] == 'Z' &&
           digits(s.substr(11, 2)) && digits(s.substr(14, 2)) && digits(s.substr(17, 2)) && s.substr(11, 2) < "24" &&
           s.substr(14, 2) < "60" && s.substr(17, 2) < "60";
}

// The record hands each field and its name to the visitor, and any further arguments are ignored.
// Only members that are themselves std::string are checked; a string inside a list or an optional
// passes by.
template <class Record>
void textsUTF8(std::string_view what, Record& r) {
    r.fields([&](auto& v, std::string_view name, auto&&...) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
            if (!vadrelo::fuzz::validUTF8(v)) fail(what, name);
        }
    });
}

// Takes a run of bytes whose length comes from the input. substr shortens a length that is too
// large: 500 asked with 120 left gives 120 and leaves nothing. The reader is then replaced by one
// over the remainder, so the next read starts behind the run.
std::string_view blob(Input& in) {
    const size_t want = in.number(2);
    std::string_view rest = in.rest();
    const std::string_view out = rest.substr(0, want);
    rest.remove_prefix(out.size());
    in = Input(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    return out;
}

// Copies the bits instead of converting the number, so NaN, infinities and tiny fractions can
// occur as well as whole numbers.
double asDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// An empty result means the input was refused, which is allowed; only a result that is given must
// have the right shape and range.
void checkDates(Input& in) {
    const std::string wu = parse::WUTime(in.piece());
    if (!wu.empty() && !rfc3339(wu)) fail("WUTime: not an RFC 3339 time in range", wu);
    const std::string ole = parse::OLEDateToRFC3339(asDouble(in.number(8)));
    if (!ole.empty() && !rfc3339(ole)) fail("OLEDateToRFC3339: not an RFC 3339 time in range", ole);
    const std::string_view raw = in.piece();
    const std::vector<uint8_t> bytes(raw.begin(), raw.end());
    if (const auto t = parse::FiletimeToTime(bytes)) {
        // A FILETIME is a 64-bit count, so fewer than eight bytes cannot hold one.
        if (bytes.size() < 8) fail("FiletimeToTime: a time from fewer than eight bytes");
        if (t->Year < 1980 || t->Year > 2100 || t->Unix < 0) fail("FiletimeToTime: a time out of range");
        if (t->Month < 1 || t->Month > 12 || t->Day < 1 || t->Day > 31 || t->Hour > 23 || t->Minute > 59)
            fail("FiletimeToTime: a broken-down time out of range");
    }
}

void checkNames(Input& in) {
    // The two initialisers run from left to right, so a gets the earlier piece and b the later
    // one.
    const std::string_view a = in.piece(), b = in.piece();
    // Sorting needs an order in which nothing is below itself and no two values are each below the
    // other. Equal versions may give false both ways.
    if (collect::versionLess(a, a)) fail("versionLess: a version below itself", a);
    if (collect::versionLess(a, b) && collect::versionLess(b, a)) fail("versionLess: each below the other");
    const std::string_view id = in.piece();
    if (parse::IsChromeExtensionID(id)) {
        if (id.size() != 32) fail("IsChromeExtensionID: not 32 letters", id);
        for (char c : id)
            if (c < 'a' || c > 'p') fail("IsChromeExtensionID: a letter outside a..p", id);
    }
    const std::string_view locale = in.piece();
    // The name becomes a folder in a path, as in checkMachine, so separators, dots and colons
    // could lead out of the extension's folder.
    if (collect::safeLocaleName(locale) &&
        (locale.size() > 16 || locale.find_first_of("\\/.:") != std::string_view::npos))
        fail("safeLocaleName: not safe as a folder name", locale);
}

// A text as WMI hands it over: UTF-16 from the provider, converted as the platform does.
std::string utf16Text(std::string_view raw) {
    // An odd last byte is dropped: 7 bytes give 3 units and 6 are copied. memcpy is used because
    // the bytes need not be aligned for char16_t. Unpaired surrogates can occur, and the
    // conversion has to cope with them.
    std::u16string units(raw.size() / 2, u'\0');
    std::memcpy(units.data(), raw.data(), units.size() * 2);
    return parse::FromUTF16(units);
}

// Rows of up to four of the antivirus and Defender properties, of any kind.
std::vector<winapi::WMIRow> rowsFrom(Input& in) {
    static const char* const names[] = {"displayName",
                                        "productState",
                                        "onAccessScanningEnabled",
                                        "productUptoDate",
                                        "RealTimeProtectionEnabled",
                                        "AntivirusSignatureVersion",
                                        "AntivirusSignatureAge",
                                        "AMRunningMode"};
    // Gives 0 to 23 rows, and below 0 to 4 properties for each; a name drawn twice in a row keeps
    // its last value.
    std::vector<winapi::WMIRow> rows(in.byte() % 24);
    for (auto& row : rows) {
        const int n = in.byte() % 5;
        for (int i = 0; i < n; ++i) {
            const uint8_t spec = in.byte();
            // The low three bits choose the name and the next two the kind of value: 19 gives 19 %
            // 8 = 3, productUptoDate, and 19 / 8 % 4 = 2, a text. The kind is not tied to the
            // name, so readers also meet values of a type they do not expect.
            const char* name = names[spec % 8];
            switch (spec / 8 % 4) {
            case 0: row[name] = static_cast<int64_t>(in.number(8)); break;
            case 1: row[name] = (in.byte() & 1) != 0; break;
            case 2: row[name] = utf16Text(in.piece()); break;
            default: row[name] = asDouble(in.number(8)); break;
            }
        }
    }
    return rows;
}

void checkSecurityRows(Input& in, uint8_t flags) {
    const auto rows = rowsFrom(in);
    auto list = collect::antivirusList(rows, flags & 1);
    if (list.size() > collect::MaxAntivirus) fail("antivirusList: more than its limit");
    for (auto& av : list) {
        if (av.Name.empty()) fail("antivirusList: a product without a name");
        textsUTF8("antivirusList", av);
    }
    vadrelo::model::Defender d;
    // Bit 1 of flags replaces the rows with a failed query, so the error path of applyDefenderWMI
    // is run too; bit 0 went to antivirusList above.
    const winapi::WMIResult answer = flags & 2 ? winapi::WMIResult(winapi::COMError("WMI query", 0x80041017))
                                               : winapi::WMIRows{rows, false};
    collect::applyDefenderWMI(d, answer);
    textsUTF8("applyDefenderWMI", d);
    // A missing age is fine; one that is present must lie within 0 to 36500 days.
    if (d.SignatureAgeDays && (*d.SignatureAgeDays < 0 || *d.SignatureAgeDays > 36500))
        fail("applyDefenderWMI: a signature age out of range");
}

// The registry's driver and uninstall records, and an extension's messages on disk.
void checkMachine(Input& in) {
    // The three names and the message file are read first because the registry text takes all that
    // is left of the input.
    const std::string driverKey(in.piece());
    const std::string locale(in.piece());
    const std::string messageKey(in.piece());
    const std::string messages(blob(in));
    fake::FakeMachine m;
    (void)fake::ImportReg(m.registry, in.rest());
    const std::string version = "C:\\Ext\\1.0_0";
    // A refused locale is stored under "en", so the file stays below _locales. The call at the end
    // still gets the locale as it was read, so refused names are tried there as well.
    m.files.AddFile(version + "\\_locales\\" + (collect::safeLocaleName(locale) ? locale : "en") + "\\messages.json",
                    messages);
    // The readings below are not given the machine, so this scope has to live until the last of
    // them. Declared after m, it is also destroyed before it.
    fake::FakeMachineScope scope(m);

    collect::driverCache cache;
    // The fixed key makes sure that one well-formed key is tried whatever the input holds. Both
    // share the cache, so the second reading also runs with what the first left there.
    for (const std::string& key : {driverKey, std::string("{4d36e968-e325-11ce-bfc1-08002be10318}\\0000")}) {
        if (auto d = collect::readDriver(key, cache)) {
            textsUTF8("readDriver", *d);
            if (!d->Date.empty() && !isoDate(d->Date)) fail("readDriver: not a date", d->Date);
        }
    }

    const winapi::Key uninstall = winapi::OpenKey(
        winapi::HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", winapi::ViewNative);
    if (uninstall) {
        const auto names = uninstall.SubKeys();
        // At most 64 entries are read, which bounds the time one input can take.
        for (size_t i = 0; i < names.size() && i < 64; ++i) {
            auto entry = collect::readUninstallEntry(uninstall, names[i], "machine");
            textsUTF8("readUninstallEntry", entry.app);
            // Only listed entries need a name; the other checks apply to unlisted ones too.
            if (entry.listed && entry.app.Name.empty()) fail("readUninstallEntry: listed without a name");
            if (!entry.app.InstallDate.empty() && !isoDate(entry.app.InstallDate))
                fail("readUninstallEntry: not a date", entry.app.InstallDate);
            if (entry.app.SizeKB < 0) fail("readUninstallEntry: a negative size");
        }
    }

    expectUTF8("chromiumMessage", collect::chromiumMessage(version, locale, messageKey));
}

}  // namespace

// The order of these calls is the layout of the input: moving one gives saved inputs another
// meaning. checkMachine has to stay last because it uses up the remainder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t flags = in.byte();
    checkDates(in);
    checkNames(in);
    checkSecurityRows(in, flags);
    checkMachine(in);
    return 0;
}
