// Installing a fake machine for the platform operations of the native build.
#pragma once

#include "winapi/fake/machine.hpp"

namespace vadrelo::winapi::fake {

// Installs the machine for the scope's lifetime; scopes nest and the innermost one is
// active. Without one, an empty machine answers. The machine must outlive the scope and
// any task still calling platform operations.
class FakeMachineScope {
public:
    explicit FakeMachineScope(FakeMachine& machine);
    ~FakeMachineScope();
    FakeMachineScope(const FakeMachineScope&) = delete;
    FakeMachineScope& operator=(const FakeMachineScope&) = delete;

private:
    FakeMachine* previous_;
};

// The machine the platform operations read.
FakeMachine& Installed();

}  // namespace vadrelo::winapi::fake
