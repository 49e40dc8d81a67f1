// A whole fake machine behind the platform operations of the native build. Tests fill one
// and install it with FakeMachineScope; collectors cannot tell it from Windows.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "winapi/fake/browser.hpp"
#include "winapi/fake/console.hpp"
#include "winapi/fake/devices.hpp"
#include "winapi/fake/files.hpp"
#include "winapi/fake/handles.hpp"
#include "winapi/fake/registry.hpp"
#include "winapi/fake/services.hpp"
#include "winapi/fake/storage.hpp"
#include "winapi/fake/system.hpp"
#include "winapi/fake/volumes.hpp"
#include "winapi/fake/wmi.hpp"
#include "winapi/shell.hpp"

namespace vadrelo::winapi::fake {

// Environment variable names compare without regard to ASCII case, as on Windows.
struct EnvLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
using Environment = std::map<std::string, std::string, EnvLess>;

struct FakeMachine {
    FakeRegistry registry;
    SystemFacts system;
    Firmware firmware;
    Environment environment;
    ProcessCalls calls;
    OpenHandles handles;               // every fake handle handed out and not yet closed
    Elevation elevation{false, true};  // not elevated, and that is known
    Browser browser;
    Console console;

    // Facilities of other owners are added below this line.
    FileTree files;
    ServiceManager services;
    Drives drives;    // drive letters present (none unless a test adds them)
    Storage storage;  // physical drives
    DeviceManager devices;
    Management management;  // WMI, the update agent, Security Center
};

}  // namespace vadrelo::winapi::fake
