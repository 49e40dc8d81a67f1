/*
 * Serves the installed fake machine's service list, or its configured error instead.
 */
#include "winapi/fake/services.hpp"

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {

ServiceList Services() {
    const auto& sm = fake::Installed().services;
    if (sm.error) return *sm.error;
    return sm.services;
}

}  // namespace vadrelo::winapi
