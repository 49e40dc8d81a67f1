// The program's section table: declared order is apply order and order of error entries.
#include "collect/apps.hpp"
#include "collect/autostart.hpp"
#include "collect/collect.hpp"
#include "collect/devices.hpp"
#include "collect/disks.hpp"
#include "collect/environment.hpp"
#include "collect/security.hpp"
#include "collect/system.hpp"

namespace vadrelo::collect {

std::vector<Section> platformSections() {
    // The environment is gathered before the tasks start, so no section waits for it.
    env();
    using std::chrono::seconds;
    // Sections whose collector is empty are not collected yet and keep the defaults.
    return {
        {"system", seconds(20), collectSystem},
        {"devices", seconds(40), collectDevices},
        {"disks", seconds(50), collectDisks},
        {"autostart", seconds(40), collectAutostart},
        {"applications", seconds(30), collectApplications},
        {"security", seconds(50), collectSecurity},
    };
}

}  // namespace vadrelo::collect
