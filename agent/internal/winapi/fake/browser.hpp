// Fake browser for native tests: records the addresses it is asked to open. Without an
// installed browser nothing opens.
#pragma once

#include <string>
#include <vector>

#include "winapi/browser.hpp"

namespace vadrelo::winapi::fake {

class ScopedBrowser {
public:
    explicit ScopedBrowser(bool opens = true);
    ~ScopedBrowser();
    ScopedBrowser(const ScopedBrowser&) = delete;
    ScopedBrowser& operator=(const ScopedBrowser&) = delete;

    std::vector<std::string> opened() const;
};

}  // namespace vadrelo::winapi::fake
