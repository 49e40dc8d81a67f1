/*
 * Reads Chromium and Firefox profile JSON into small plain structs. Each reader parses its text
 * afresh, looks members up through helpers that turn a missing or wrongly typed value into an
 * empty result, and copies out what it needs before the document is freed. Malformed input gives
 * an empty result, except in ParseChromeManifest, which returns an error.
 */
#include "parse/browser.hpp"

#include <array>

#include "base/ascii.hpp"
#include "parse/json.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::parse {
namespace {

namespace ascii = base::ascii;

// Must be lower case, because IsBuiltinChromeExtension lowers the id before comparing.
constexpr std::array<std::string_view, 10> kBuiltinChromeExtensions = {
    "nmmhkkegccagdldgiimedpiccmgmieda", "ahfgeienlihckogmohjhadlkjgocpleb", "mhjfbmdgcfjbbpaeojofohoefgiehjai",
    "pkedcjkdefgpdelpbcmbmeomcjbeemfm", "jmjflgjpcpepeafmmgdpfkogkghcpiha", "neajdppkdcdipfabeoofebfddakdcjhd",
    "nkeimhogjdpnpccoofpliimaahmaaome", "mfehgcgbbipciphmccgaenjidiccnmng", "gfdkimpbcpahaombhbimeihdjnejgicl",
    "kmendfapggjehodndflmmgagdbamhnfd",
};

// Chromium's extension locations for component extensions.
constexpr int64_t kComponentLocation = 5;
constexpr int64_t kExternalComponentLocation = 10;
// Where the browser's bundled default apps end up: installed like any other, but marked.
constexpr int64_t kInternalLocation = 1;

// Drops a UTF-8 byte order mark, so that the JSON reader starts at the first real character.
std::string_view withoutBOM(std::string_view s) {
    if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    return s;
}

std::unique_ptr<JSONDocument> read(std::string_view text) { return ReadJSON(withoutBOM(text)); }

const JSONValue* member(const JSONValue* j, std::string_view name) { return JSONMember(j, name); }

// A missing value or one that is not a string gives an empty text. The trimmed view is copied
// before s, which it may point into, goes away.
std::string text(const JSONValue* j) {
    const auto s = JSONString(j);
    return s ? std::string(unicode::Trim(*s)) : std::string();
}

std::optional<int64_t> integer(const JSONValue* j) { return JSONInt64(j); }

// Only a real JSON true counts; the text "true" and the number 1 do not.
bool isTrue(const JSONValue* j) { return j != nullptr && j->IsBool() && j->GetBool(); }

// "disable_reasons" that leave the extension enabled: 0, [] and null, however spaced.
bool noReasons(const JSONValue& reasons) {
    if (reasons.IsNull()) return true;
    if (reasons.IsArray()) return reasons.Empty();
    if (const auto n = integer(&reasons)) return *n == 0;
    // Integers beyond 64 signed bits read as fractions here; none of them is 0.
    if (reasons.IsNumber()) return reasons.GetDouble() == 0;
    return false;
}

// An object's members by name, in name order; of a repeated name the last one.
std::map<std::string_view, const JSONValue*> byName(const JSONValue& obj) {
    // Keys and values point into the document, so the map must not outlive it. Assigning through
    // [] is what lets the last of several repeated names win.
    std::map<std::string_view, const JSONValue*> out;
    for (const auto& m : obj.GetObject())
        out[std::string_view(m.name.GetString(), m.name.GetStringLength())] = &m.value;
    return out;
}

}  // namespace

std::map<std::string, ChromeExtensionState> ChromeExtensionStates(std::string_view preferences) {
    std::map<std::string, ChromeExtensionState> out;
    const auto doc = read(preferences);
    // Relies on member giving null for a null or non-object parent, so a failed parse or a missing
    // level ends at the one check below.
    const JSONValue* settings = member(member(doc.get(), "extensions"), "settings");
    if (settings == nullptr || !settings->IsObject()) return out;
    for (const auto& [id, s] : byName(*settings)) {
        ChromeExtensionState st;
        // Set for every id listed, even if its value is not an object: {"id": 7} gives a known,
        // enabled extension.
        st.Known = true;
        // The state can only switch an extension off. A missing state, or the text "0", leaves the
        // default of enabled.
        if (const auto n = integer(member(s, "state")); n && *n == 0) st.Enabled = false;
        // A second, independent way to be disabled: state 1 with reasons [8192] still ends up
        // disabled.
        if (const JSONValue* reasons = member(s, "disable_reasons"); reasons && !noReasons(*reasons))
            st.Enabled = false;
        const auto loc = integer(member(s, "location"));
        if (loc) st.Component = *loc == kComponentLocation || *loc == kExternalComponentLocation;
        // Both marks are needed. An absent location compares unequal to the constant, so it never
        // counts as a default app.
        st.Default = loc == kInternalLocation && isTrue(member(s, "was_installed_by_default"));
        out[std::string(id)] = st;
    }
    return out;
}

bool IsChromeExtensionID(std::string_view id) {
    // The length is checked first; upper-case letters fail the range test below, as no lowering is
    // done here.
    if (id.size() != 32) return false;
    for (char c : id)
        if (c < 'a' || c > 'p') return false;
    return true;
}

bool IsBuiltinChromeExtension(std::string_view id) {
    const std::string lower = ascii::Lower(id);
    for (std::string_view b : kBuiltinChromeExtensions)
        if (lower == b) return true;
    return false;
}

base::Result<ChromeManifest> ParseChromeManifest(std::string_view manifest) {
    const auto doc = read(manifest);
    // Only the outer shape is an error. An object whose fields are missing or of the wrong type
    // succeeds with empty texts.
    if (!doc || !doc->IsObject()) return base::TextError("manifest is not a JSON object");
    return ChromeManifest{text(member(doc.get(), "name")), text(member(doc.get(), "version")),
                          text(member(doc.get(), "default_locale"))};
}

std::string ChromeMessage(std::string_view messages, std::string_view key) {
    const auto doc = read(messages);
    if (!doc || !doc->IsObject()) return {};
    // An exact match is final: if it has no usable "message", the result is empty and no other
    // spelling is tried.
    if (const JSONValue* entry = member(doc.get(), key)) return text(member(entry, "message"));
    // Of the names that differ only in case, the first in name order.
    const std::string lower = ascii::Lower(key);
    // Name order is byte order, so for the key "appname" an entry "APPNAME" is taken before
    // "AppName".
    for (const auto& [name, entry] : byName(*doc))
        if (ascii::Lower(name) == lower) return text(member(entry, "message"));
    return {};
}

std::vector<FirefoxAddon> FirefoxExtensions(std::string_view extensionsJSON) {
    std::vector<FirefoxAddon> out;
    const auto doc = read(extensionsJSON);
    const JSONValue* addons = member(doc.get(), "addons");
    if (addons == nullptr || !addons->IsArray()) return out;
    for (const JSONValue& item : addons->GetArray()) {
        const JSONValue* a = &item;
        FirefoxAddon f;
        f.ID = text(member(a, "id"));
        const std::string type = text(member(a, "type"));
        const std::string location = ascii::Lower(text(member(a, "location")));
        // A missing or empty type passes as an extension. Array items that are not objects have no
        // id and drop out here too.
        if (f.ID.empty() || !(type.empty() || type == "extension")) continue;
        // Prefixes, because the location can carry a suffix, as in "app-system-defaults". An
        // add-on without a location is kept.
        if (location.starts_with("app-builtin") || location.starts_with("app-system")) continue;
        f.Name = text(member(member(a, "defaultLocale"), "name"));
        f.Version = text(member(a, "version"));
        // Without an "active" member the add-on counts as disabled.
        f.Enabled = isTrue(member(a, "active")) && !isTrue(member(a, "userDisabled"));
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace vadrelo::parse
