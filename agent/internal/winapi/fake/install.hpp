// Installing a fake machine for the platform operations of the native build.
#pragma once

#include <string>

#include "winapi/fake/machine.hpp"

namespace vadrelo::winapi::fake {

// Installs the machine for the scope's lifetime; scopes nest and the innermost one is
// active. Without one, an empty machine answers. The machine must outlive the scope and
// any task still calling platform operations.
//
// When the scope ends, every registry key and other handle handed out from the machine
// must be closed again: otherwise the scope prints what is still open and ends the
// program, so that every test over a fake machine also checks for leaks.
class FakeMachineScope {
public:
    explicit FakeMachineScope(FakeMachine& machine);
    ~FakeMachineScope();
    FakeMachineScope(const FakeMachineScope&) = delete;
    FakeMachineScope& operator=(const FakeMachineScope&) = delete;

private:
    FakeMachine* machine_;
    FakeMachine* previous_;
};

// The machine the platform operations read.
FakeMachine& Installed();

// What the machine still has open, as "kind: count" lines; empty when nothing.
std::string OpenHandlesReport(const FakeMachine& machine);

}  // namespace vadrelo::winapi::fake
