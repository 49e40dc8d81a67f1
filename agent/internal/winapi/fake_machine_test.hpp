// A fixture piece for the contract tests: natively, a fake machine that the test seeds in
// SetUp and then installs for the rest of the test; under Wine the prefix answers instead.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#ifndef _WIN32
#include "winapi/fake/install.hpp"
#endif

namespace vadrelo::winapi {

template <class Base = ::testing::Test>
class FakeMachineTest : public Base {
protected:
#ifndef _WIN32
    // From here on the platform operations read the machine as seeded so far.
    void Install() { scope_.emplace(machine_); }

    fake::FakeMachine machine_;
    std::optional<fake::FakeMachineScope> scope_;
#endif
};

}  // namespace vadrelo::winapi
