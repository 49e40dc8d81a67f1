#include "privacy/words.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::privacy {

namespace {

// Names that say what a machine or account is rather than whose it is; common Czech and
// Slovak words included, with and without diacritics.
constexpr std::string_view kGenericWords[] = {
    "user",     "uzivatel",  "uživatel",   "pouzivatel", "používateľ",  "admin",      "administrator", "administrátor",
    "spravce",  "správce",   "správca",    "root",       "owner",       "vlastnik",   "vlastník",      "majitel",
    "guest",    "host",      "hosť",       "home",       "domov",       "doma",       "test",          "pc",
    "windows",  "microsoft", "default",    "public",     "system",      "local",      "service",       "notebook",
    "laptop",   "desktop",   "computer",   "pocitac",    "počítač",     "server",     "office",        "kancelar",
    "kancelář", "intel",     "amd",        "nvidia",     "realtek",     "google",     "chrome",        "update",
    "program",  "programs",  "data",       "temp",       "setup",       "install",    "driver",        "drivers",
    "machine",  "other",     "store",      "edge",       "opera",       "brave",      "firefox",       "mozilla",
    "acer",     "asus",      "dell",       "lenovo",     "toshiba",     "sony",       "vaio",          "samsung",
    "msi",      "fujitsu",   "medion",     "packard",    "gateway",     "compaq",     "ibm",           "apple",
    "huawei",   "xiaomi",    "gigabyte",   "asrock",     "alienware",   "razer",      "surface",       "hewlett",
    "thinkpad", "ideapad",   "pavilion",   "inspiron",   "aspire",      "satellite",  "emachines",     "internet",
    "security", "antivirus", "avast",      "eset",       "norton",      "mcafee",     "avira",         "kaspersky",
    "adobe",    "java",      "oracle",     "work",       "prace",       "práce",      "skola",         "škola",
    "student",  "family",    "latitude",   "vostro",     "optiplex",    "precision",  "elitebook",     "probook",
    "zenbook",  "vivobook",  "travelmate", "extensa",    "yoga",        "legion",     "omen",          "envy",
    "spectre",  "predator",  "nitro",      "swift",      "thinkcentre", "ideacentre", "lifebook",      "esprimo",
    "tecra",    "portege",   "macbook",    "galaxy",     "zbook",       "presario",   "gaming",        "gamer",
    "herni",    "herní",     "hlavni",     "hlavní",     "novy",        "nový",       "stary",         "starý",
    "muj",      "můj",       "moj",        "môj",        "book",        "note",       "mini",          "rodina",
    "kids",     "deti",      "děti",       "mama",       "tata",        "babi",       "deda",
};

constexpr std::string_view kSpecialProfiles[] = {
    "public",           "default",      "default user",   "all users",      "defaultuser0",
    "default.migrated", "localservice", "networkservice", "defaultapppool",
};

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view s) {
    return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

}  // namespace

bool isGenericWord(std::string_view lowered) { return contains(kGenericWords, lowered); }

bool isSpecialProfile(std::string_view name) {
    // Most names are personal: a plain first letter that starts no special name decides
    // (trimming would leave it first).
    auto plainOther = [](std::string_view s) {
        const auto b = static_cast<unsigned char>(s[0]), first = static_cast<unsigned char>(b | 0x20);
        return b < 0x80 && (base::ascii::IsAlpha(char(b)) || base::ascii::IsDigit(char(b))) && first != 'p' &&
               first != 'd' && first != 'a' && first != 'l' && first != 'n';
    };
    if (name.empty() || plainOther(name)) return false;
    name = parse::unicode::Trim(name);
    if (name.empty()) return false;
    const auto first = static_cast<unsigned char>(name[0]) | 0x20;
    if (static_cast<unsigned char>(name[0]) < 0x80 && first != 'p' && first != 'd' && first != 'a' && first != 'l' &&
        first != 'n')
        return false;
    // Lower-cased on the fly: this runs for every profile path met.
    for (std::string_view special : kSpecialProfiles) {
        std::size_t i = 0, k = 0;
        while (i < name.size() && k < special.size()) {
            const parse::unicode::Rune r = parse::unicode::Decode(name, i);
            if (parse::unicode::ToLower(r.value) != char32_t(special[k])) break;
            i += r.width;
            ++k;
        }
        if (i == name.size() && k == special.size()) return true;
    }
    return false;
}

}  // namespace vadrelo::privacy
