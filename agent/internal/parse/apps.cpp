/*
 * Classifies uninstall entries and Store packages by their text alone. Uninstall entries pass
 * through a series of tests, any of which marks an update; package names are split, matched
 * against known prefixes or shortened for display. The functions keep no state and can be called
 * in any order.
 */
#include "parse/apps.hpp"

#include <array>

#include "base/ascii.hpp"

namespace vadrelo::parse {
namespace {

namespace ascii = base::ascii;

// Compared whole with the trimmed, lower-cased release type, so entries must be in lower case.
constexpr std::array<std::string_view, 6> kUpdateReleaseTypes = {
    "hotfix", "update", "servicepack", "service pack", "update rollup", "security update",
};

// Lower-case prefixes of the lower-cased package name. The dot ending "microsoft.net." matters:
// without it "Microsoft.NETFlix" would count as a framework.
constexpr std::array<std::string_view, 24> kStoreFrameworks = {
    "microsoft.vclibs",
    "microsoft.net.",
    "microsoft.ui.xaml",
    "microsoft.windowsappruntime",
    "microsoft.winappruntime",
    "microsoftcorporationii.winappruntime",
    "microsoft.services.store.engagement",
    "microsoft.directx",
    "microsoft.advertising",
    "microsoft.winjs",
    "microsoft.media.playready",
    "microsoft.languageexperiencepack",
    "microsoft.webview2",
    "microsoft.desktopappinstaller",
    "microsoft.storepurchaseapp",
    "microsoft.heifimageextension",
    "microsoft.webpimageextension",
    "microsoft.vp9videoextensions",
    "microsoft.webmediaextensions",
    "microsoft.hevcvideoextension",
    "microsoft.rawimageextension",
    "microsoft.av1videoextension",
    "microsoft.mpeg2videoextension",
    "microsoft.avcencodervideoextension",
};

constexpr size_t kKbDigits = 6;

// "KB" (any case) followed by at least six ASCII digits.
bool isKB(std::string_view text) {
    // Guards the fixed indexes below. Whatever follows the sixth digit is ignored, so
    // "kb9876543-v2" passes and "KB12345" fails.
    if (text.size() < 2 + kKbDigits) return false;
    if (ascii::ToLower(text[0]) != 'k' || ascii::ToLower(text[1]) != 'b') return false;
    for (size_t i = 2; i < 2 + kKbDigits; ++i)
        if (!ascii::IsDigit(text[i])) return false;
    return true;
}

}  // namespace

bool IsUpdateEntry(std::string_view subkey, std::string_view displayName, std::string_view releaseType,
                   std::string_view parentKeyName) {
    // A parent that is not blank settles it, whatever the other fields hold.
    if (!ascii::Trim(parentKeyName).empty()) return true;
    const std::string type = ascii::Lower(ascii::Trim(releaseType));
    for (std::string_view t : kUpdateReleaseTypes)
        if (type == t) return true;
    if (isKB(subkey)) return true;
    // Tries every parenthesis, so "Tool (x64) (KB2347290)" is found at the second one. With "(" as
    // the last character, substr gets the full length and gives an empty view, which isKB rejects.
    for (size_t at = displayName.find('('); at != std::string_view::npos; at = displayName.find('(', at + 1))
        if (isKB(displayName.substr(at + 1))) return true;
    return false;
}

bool PackageFullName(std::string_view fullName, PackageName& out) {
    std::array<std::string, 5> parts;
    size_t n = 0;
    size_t start = 0;
    while (true) {
        const size_t cut = fullName.find('_', start);
        // Reached with five parts stored and another still to come, as in "a_b_c_d_e_f"; stops
        // before writing past the array.
        if (n == parts.size()) return false;
        // Empty parts are kept: the double underscore in "x64__pub" yields an empty ResourceID.
        parts[n++] = std::string(fullName.substr(start, cut == std::string_view::npos ? cut : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    // Too few parts fail here. The caller's out is assigned only after this check, so it stays
    // unchanged on failure.
    if (n != parts.size() || parts[0].empty() || parts[1].empty()) return false;
    out = {parts[0], parts[1], parts[2], parts[3], parts[4]};
    return true;
}

bool IsStoreFramework(std::string_view packageName) {
    const std::string name = ascii::Lower(packageName);
    for (std::string_view prefix : kStoreFrameworks)
        if (name.starts_with(prefix)) return true;
    return false;
}

std::string StoreDisplayName(std::string_view packageName) {
    const size_t dot = packageName.rfind('.');
    // For "Trailing." nothing follows the dot, so the whole name is returned rather than an empty
    // one.
    if (dot == std::string_view::npos || dot + 1 == packageName.size()) return std::string(packageName);
    return std::string(packageName.substr(dot + 1));
}

}  // namespace vadrelo::parse
