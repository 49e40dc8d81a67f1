// Browser profile files of any content: preferences, manifests, message catalogues and
// Firefox's add-on list give their documented empty results, never an exception, and texts
// that are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "parse/browser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vadrelo;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    for (const auto& [id, state] : parse::ChromeExtensionStates(all)) {
        if (!state.Known) fuzz::fail("ChromeExtensionStates: an id that is not known", id);
    }
    if (const auto m = parse::ParseChromeManifest(all); m.ok()) {
        fuzz::expectUTF8("manifest name", m->Name);
        fuzz::expectUTF8("manifest version", m->Version);
        fuzz::expectUTF8("manifest default locale", m->DefaultLocale);
    }
    fuzz::expectUTF8("ChromeMessage", parse::ChromeMessage(all, "appName"));
    for (const auto& a : parse::FirefoxExtensions(all)) {
        if (a.ID.empty()) fuzz::fail("FirefoxExtensions: an add-on without id");
        fuzz::expectUTF8("add-on id", a.ID);
        fuzz::expectUTF8("add-on name", a.Name);
        fuzz::expectUTF8("add-on version", a.Version);
    }
    return 0;
}
