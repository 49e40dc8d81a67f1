#include "parse/browser.hpp"

#include <array>

#include "base/ascii.hpp"
#include "parse/json.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::parse {
namespace {

using nlohmann::json;
namespace ascii = base::ascii;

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

std::string_view withoutBOM(std::string_view s) {
    if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    return s;
}

json read(std::string_view text) { return ReadJSON(withoutBOM(text)); }

// The member, or null when the value is no object or lacks it.
const json& member(const json& j, std::string_view name) {
    static const json none;
    if (!j.is_object()) return none;
    const auto it = j.find(name);
    return it == j.end() ? none : *it;
}

std::string text(const json& j) { return j.is_string() ? std::string(unicode::Trim(j.get_ref<const std::string&>())) : std::string(); }

std::optional<int64_t> integer(const json& j) {
    if (j.is_number_integer()) return j.get<int64_t>();
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        return u > static_cast<uint64_t>(INT64_MAX) ? std::nullopt : std::optional<int64_t>(static_cast<int64_t>(u));
    }
    return std::nullopt;
}

// "disable_reasons" that leave the extension enabled: 0, [] and null, however spaced.
bool noReasons(const json& reasons) {
    if (reasons.is_null()) return true;
    if (reasons.is_array()) return reasons.empty();
    if (const auto n = integer(reasons)) return *n == 0;
    if (reasons.is_number_float()) return reasons.get<double>() == 0;
    return false;
}

}  // namespace

std::map<std::string, ChromeExtensionState> ChromeExtensionStates(std::string_view preferences) {
    std::map<std::string, ChromeExtensionState> out;
    const json doc = read(preferences);
    const json& settings = member(member(doc, "extensions"), "settings");
    if (!settings.is_object()) return out;
    for (const auto& [id, s] : settings.items()) {
        ChromeExtensionState st;
        st.Known = true;
        const json& state = member(s, "state");
        if (const auto n = integer(state); n && *n == 0) st.Enabled = false;
        if (s.is_object() && s.contains("disable_reasons") && !noReasons(s.at("disable_reasons"))) st.Enabled = false;
        const auto loc = integer(member(s, "location"));
        if (loc) st.Component = *loc == kComponentLocation || *loc == kExternalComponentLocation;
        const json& byDefault = member(s, "was_installed_by_default");
        st.Default = loc == kInternalLocation && byDefault.is_boolean() && byDefault.get<bool>();
        out[id] = st;
    }
    return out;
}

bool IsChromeExtensionID(std::string_view id) {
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
    const json doc = read(manifest);
    if (doc.is_discarded() || !doc.is_object()) return base::TextError("manifest is not a JSON object");
    return ChromeManifest{text(member(doc, "name")), text(member(doc, "version")), text(member(doc, "default_locale"))};
}

std::string ChromeMessage(std::string_view messages, std::string_view key) {
    const json doc = read(messages);
    if (!doc.is_object()) return {};
    if (const auto it = doc.find(key); it != doc.end()) return text(member(*it, "message"));
    const std::string lower = ascii::Lower(key);
    for (const auto& [name, entry] : doc.items())
        if (ascii::Lower(name) == lower) return text(member(entry, "message"));
    return {};
}

std::vector<FirefoxAddon> FirefoxExtensions(std::string_view extensionsJSON) {
    std::vector<FirefoxAddon> out;
    const json doc = read(extensionsJSON);
    const json& addons = member(doc, "addons");
    if (!addons.is_array()) return out;
    for (const json& a : addons) {
        FirefoxAddon f;
        f.ID = text(member(a, "id"));
        const std::string type = text(member(a, "type"));
        const std::string location = ascii::Lower(text(member(a, "location")));
        if (f.ID.empty() || !(type.empty() || type == "extension")) continue;
        if (location.starts_with("app-builtin") || location.starts_with("app-system")) continue;
        f.Name = text(member(member(a, "defaultLocale"), "name"));
        f.Version = text(member(a, "version"));
        const json& active = member(a, "active");
        const json& userDisabled = member(a, "userDisabled");
        f.Enabled = active.is_boolean() && active.get<bool>() && !(userDisabled.is_boolean() && userDisabled.get<bool>());
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace vadrelo::parse
