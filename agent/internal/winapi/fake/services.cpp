#include "winapi/fake/services.hpp"

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {

ServiceList Services() {
    const auto& sm = fake::Installed().services;
    ServiceList out;
    if (sm.error) {
        out.Err = sm.error;
    } else {
        out.Items = sm.services;
    }
    return out;
}

}  // namespace vadrelo::winapi
