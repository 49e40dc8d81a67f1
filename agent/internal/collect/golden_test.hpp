// Golden branches of the fixture machines: a collector run over a fixture machine, optionally
// changed into a variant of itself, gives the document branch it writes and the error entries
// it recorded, compared with golden/<name>.json or golden/<name>-<variant>.json.
// VADRELO_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "collect/collect.hpp"
#include "collect/environment.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/json.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect::testutil {

struct GoldenCase {
    const char* machine;
    const char* variant = "";
    std::function<void(winapi::fake::FakeMachine&)> change = nullptr;
};

// What a failing case prints.
inline void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.machine << (*c.variant ? " " : "") << c.variant; }

inline std::string goldenPath(const GoldenCase& c, const std::string& name) {
    return machineDir(c.machine) + "/golden/" + name + (*c.variant ? std::string("-") + c.variant : std::string()) +
           ".json";
}

inline nlohmann::ordered_json errorsOf(const Context& ctx) {
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const auto& err : ctx.Errors()) errors.push_back({{"section", err.Section}, {"message", err.Message}});
    return errors;
}

using GoldenCollector = std::function<ApplyFn(Context&, const environment&)>;

// {each key's last name: the document's member at key (a "security.browser_extensions"
// path goes one level down), "errors": the entries}.
inline nlohmann::ordered_json goldenBranch(const GoldenCase& c, const std::string& section, std::chrono::seconds budget,
                                           const GoldenCollector& collect, const std::vector<std::string>& keys) {
    winapi::fake::FakeMachine m;
    LoadMachine(c.machine, m);
    if (c.change) c.change(m);
    winapi::fake::FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    Context ctx(section, Clock::now() + budget);
    model::Diagnostics doc;
    collect(ctx, e)(doc);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(model::ToJSON(doc, true));
    nlohmann::ordered_json branch = nlohmann::ordered_json::object();
    for (const std::string& key : keys) {
        std::string pointer = "/" + key;
        std::replace(pointer.begin(), pointer.end(), '.', '/');
        branch[key.substr(key.rfind('.') + 1)] = j.at(nlohmann::ordered_json::json_pointer(pointer));
    }
    branch["errors"] = errorsOf(ctx);
    return branch;
}

// Test names from the machine and the variant.
inline std::string goldenCaseName(const ::testing::TestParamInfo<GoldenCase>& info) {
    std::string name = std::string(info.param.machine) + "_" + info.param.variant;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

inline auto fixtureMachines() {
    return ::testing::Values(GoldenCase{"winxp-x86"}, GoldenCase{"win7-x86"}, GoldenCase{"win10-x64"},
                             GoldenCase{"win11-x64"});
}

}  // namespace vadrelo::collect::testutil
