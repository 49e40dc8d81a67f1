// Browser extensions of the current user: Chromium-family browsers, Firefox and Internet
// Explorer add-ons; what ships with the browser itself is left out. Read by the security
// section.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_list.hpp"
#include "collect/collect.hpp"
#include "collect/environment.hpp"
#include "model/diagnostics.hpp"

namespace vadrelo::collect {

inline constexpr size_t MaxBrowserExtensions = 1000;

// Extensions in the order first seen, one per browser and id (any case).
class extensionList {
public:
    void add(std::string_view browser, std::string_view id, std::string_view name, std::string_view version,
             std::optional<bool> enabled);
    const std::vector<model::BrowserExtension>& items() const { return items_.Items(); }
    std::vector<model::BrowserExtension> take() { return items_.Take(); }

private:
    base::UniqueList<model::BrowserExtension> items_;
};

struct chromium {
    std::string browser;  // the document's browser value
    std::string dir;      // the user-data directory
};

// The Chromium-family browsers whose user-data directory lies on a local disk.
std::vector<chromium> chromiumBrowsers(const environment& e);

std::vector<model::BrowserExtension> browserExtensions(Context& ctx, const environment& e);

void chromiumExtensions(Context& ctx, std::string_view browser, std::string_view profile, extensionList& list);

// The localised text of a "__MSG_key__" name, or empty.
std::string chromiumMessage(std::string_view versionDir, std::string_view defaultLocale, std::string_view key);

// 1 to 16 of A-Z, a-z, 0-9, "-", "_": safe as a folder name.
bool safeLocaleName(std::string_view s);

// "1.2.3_0" gives "1.2.3".
std::string versionPart(std::string_view dirName);

void internetExplorerAddons(const environment& e, extensionList& list);

}  // namespace vadrelo::collect
