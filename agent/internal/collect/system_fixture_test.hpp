// Loads a whole-machine fixture of agent/testdata/machines into a fake machine:
//   registry/*.reg   the registry, as `reg import` reads it
//   system.json      system facts and environment variables
//   smbios.hex       the raw SMBIOS table the firmware-table call returns (optional)
//   machine.tsv      files, drives and services (optional; machine_table_test.hpp)
//   wmi.json         WMI answers, update agent times, Security Center health (optional)
//   devices.json     the Plug and Play devices in enumeration order (optional)
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "collect/machine_table_test.hpp"
#include "collect/system.hpp"
#include "winapi/fake/machine.hpp"
#include "winapi/fake/regfile.hpp"

namespace vadrelo::collect::testutil {

// The entries a section recorded, as "section: message".
inline std::vector<std::string> entries(const Context& ctx) {
    std::vector<std::string> out;
    for (const auto& e : ctx.Errors()) out.push_back(e.Section + ": " + e.Message);
    return out;
}

// Compares a branch with its golden file; VADRELO_UPDATE_GOLDEN=1 rewrites the file instead.
inline void ExpectGolden(const std::string& path, const nlohmann::ordered_json& got) {
    // Only the variable's presence is tested, so even a value of 0 rewrites the files.
    if (std::getenv("VADRELO_UPDATE_GOLDEN")) {
        std::ofstream(path) << got.dump(2) << "\n";
        // Returns from this helper and marks the test as skipped, so a rewrite is not mistaken for
        // a passed comparison.
        GTEST_SKIP() << "rewrote " << path;
    }
    const std::string want = readFixture(path);
    ASSERT_FALSE(want.empty()) << "missing " << path;
    // The stored text is parsed and dumped again, so its indentation and line breaks do not
    // matter. The order of keys does, because ordered_json keeps it.
    EXPECT_EQ(got.dump(2), nlohmann::ordered_json::parse(want).dump(2)) << path;
}

// The name becomes the prefix of recorded entries: a failure noted under "smbios" reads
// "system.smbios". The deadline is 20 seconds after the call.
inline Context newContext() { return Context("system", Clock::now() + std::chrono::seconds(20)); }

inline std::string machineDir(const std::string& name) { return std::string(VADRELO_TESTDATA) + "/machines/" + name; }

// Hex bytes separated by white space; "#" starts a comment running to the line end.
inline std::vector<uint8_t> parseHex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Without a "#", find returns npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        // Each word is read in base 16 and cut to its low byte, so "1FF" would give FF. A word
        // that does not start as a hex number makes stoul throw.
        std::string w;
        while (words >> w) out.push_back(static_cast<uint8_t>(std::stoul(w, nullptr, 16)));
    }
    return out;
}

// Keys read with at() must be present, or the JSON library throws and the test fails, so a new
// fact read this way has to be added to every system.json. Null for the version, memory, uefi or
// tpm leaves the fake's own default in place, which is how a fixture leaves that fact out.
inline void loadSystemFacts(const nlohmann::json& j, winapi::fake::FakeMachine& m) {
    auto& s = m.system;
    if (const auto& v = j.at("version"); !v.is_null())
        s.version = winapi::OSVersion{v.at("major"), v.at("minor"), v.at("build"), v.at("service_pack"),
                                      v.at("workstation")};
    s.wow64 = j.at("wow64");
    s.nativeArch = j.at("native_arch");
    s.logicalProcessors = j.at("logical_processors");
    s.physicalCores = j.at("physical_cores");
    if (const auto& mem = j.at("memory"); !mem.is_null())
        s.memory = winapi::MemoryStatus{mem.at("total_bytes"), mem.at("available_bytes")};
    s.uptimeSeconds = j.at("uptime_seconds");
    if (!j.at("uefi").is_null()) s.uefi = j.at("uefi").get<bool>();
    if (const auto& tpm = j.at("tpm"); !tpm.is_null()) s.tpm = winapi::TPMInfo{tpm.at("version"), tpm.at("present")};
    s.uiLanguage = j.at("ui_language");
    // The one optional key here; fixtures without it get 1252.
    s.ansiCodePage = j.value("ansi_code_page", 1252u);
    // JSON keys are text, and stoi reads them as decimal: the id has to be written "1029", since
    // "0405" would become 405. Each entry needs two names.
    for (const auto& [id, names] : j.at("locales").items())
        s.locales[static_cast<uint16_t>(std::stoi(id))] = winapi::LocaleName{names.at(0), names.at(1)};
    s.computerName = j.at("computer_name");
    s.userDisplayName = j.at("user_display_name");
    s.windowsDirectory = j.at("windows_directory");
    s.systemDirectory = j.at("system_directory");
    for (const auto& [k, v] : j.at("environment").items()) m.environment[k] = v.get<std::string>();
}

// One device: "instance_id", "status" (hex text, default started with driver), "problem",
// "status_fails", the text properties "class", "description", "friendly_name",
// "manufacturer", "driver" and the lists "hardware_ids", "compatible_ids".
inline void loadDevices(const nlohmann::json& j, winapi::fake::FakeMachine& m) {
    namespace w = vadrelo::winapi;
    // Pairs each JSON key with its property code, so a further text property needs one more row
    // and no new code below.
    const std::pair<const char*, uint32_t> texts[] = {{"class", w::PropClass},
                                                      {"description", w::PropDeviceDesc},
                                                      {"friendly_name", w::PropFriendlyName},
                                                      {"manufacturer", w::PropMfg},
                                                      {"driver", w::PropDriver}};
    const std::pair<const char*, uint32_t> lists[] = {{"hardware_ids", w::PropHardwareID},
                                                      {"compatible_ids", w::PropCompatibleIDs}};
    for (const auto& d : j.at("devices")) {
        // The reference serves this turn alone; the next emplace_back may move the elements.
        auto& dev = m.devices.devices.emplace_back();
        dev.instanceID = d.at("instance_id");
        // Written as hex text because JSON has no hex numbers; base 16 accepts it with or without
        // "0x".
        if (d.contains("status"))
            dev.status = static_cast<uint32_t>(std::stoul(d.at("status").get<std::string>(), nullptr, 16));
        dev.problem = d.value("problem", 0u);
        dev.statusFails = d.value("status_fails", false);
        // Keys that are left out set nothing, so a property the device lacks stays different from
        // one with an empty text.
        for (const auto& [key, code] : texts)
            if (d.contains(key)) dev.SetText(code, d.at(key).get<std::string>());
        for (const auto& [key, code] : lists)
            if (d.contains(key)) dev.SetList(code, d.at(key).get<std::vector<std::string>>());
    }
}

// wmi.json: namespace -> query -> {"rows": [...], "error": "step: 0x..."}, and optionally
// "update_times" and "security_center" (provider health codes).
inline void loadManagement(const nlohmann::json& j, winapi::fake::FakeMachine& m) {
    auto& w = m.management;
    // The two reserved keys are taken out first; any other key is used as a WMI namespace, so a
    // misspelled reserved key would be read as one.
    for (const auto& [key, value] : j.items()) {
        if (key == "update_times") {
            w.updateTimes = winapi::UpdateTimes{value.at("last_search").get<double>(),
                                                value.at("last_install").get<double>()};
        } else if (key == "security_center") {
            // The presence of the key switches the Security Center on, and all three health codes
            // must then be given.
            w.securityCenter = true;
            w.health[winapi::ProviderAntivirus] = value.at("antivirus").get<uint32_t>();
            w.health[winapi::ProviderFirewall] = value.at("firewall").get<uint32_t>();
            w.health[winapi::ProviderAutoUpdate] = value.at("auto_update").get<uint32_t>();
        } else {
            for (const auto& [query, answer] : value.items()) {
                winapi::WMIRows r;
                // Without "rows" the list is empty, so a query given as {} succeeds with no rows.
                for (const auto& row : answer.value("rows", nlohmann::json::array())) {
                    winapi::WMIRow out;
                    for (const auto& [prop, v] : row.items()) {
                        // The integer test has to precede the general number test, which is also
                        // true for integers and would turn them into doubles. Null, arrays and
                        // objects match no branch, so such a property is missing from the row.
                        if (v.is_boolean())
                            out.emplace(prop, v.get<bool>());
                        else if (v.is_number_integer())
                            out.emplace(prop, v.get<int64_t>());
                        else if (v.is_number())
                            out.emplace(prop, v.get<double>());
                        else if (v.is_string())
                            out.emplace(prop, v.get<std::string>());
                    }
                    r.Rows.push_back(std::move(out));
                }
                // An error replaces the whole answer; rows given beside it are dropped.
                if (answer.contains("error"))
                    w.Answer(key, query, winapi::WMIResult(base::TextError(answer.at("error"))));
                else
                    w.Answer(key, query, std::move(r));
            }
        }
    }
}

// Of the files read directly here, only system.json is required. The fatal check on it returns
// from this helper but not from the calling test, which goes on with a partly loaded machine
// unless it checks for fatal failures itself.
inline void LoadMachine(const std::string& name, winapi::fake::FakeMachine& m) {
    const std::string dir = machineDir(name);
    // A registry import failure is recorded without stopping, so the remaining files are still
    // loaded.
    if (auto imported = winapi::fake::ImportRegDir(m.registry, dir + "/registry"); !imported.ok())
        ADD_FAILURE() << name << ": " << imported.error().String();
    const std::string facts = readFixture(dir + "/system.json");
    ASSERT_FALSE(facts.empty()) << dir << "/system.json";
    loadSystemFacts(nlohmann::json::parse(facts), m);
    const std::string hex = readFixture(dir + "/smbios.hex");
    // Without this file the firmware table stays as it was in the fake; where that is unset,
    // readSMBIOS turns to the registry copy.
    if (!hex.empty()) m.firmware.smbios = parseHex(hex);
    LoadMachineTable(dir, m);
    const std::string devices = readFixture(dir + "/devices.json");
    if (!devices.empty()) loadDevices(nlohmann::json::parse(devices), m);
    const std::string wmi = readFixture(dir + "/wmi.json");
    if (!wmi.empty()) loadManagement(nlohmann::json::parse(wmi), m);
}

}  // namespace vadrelo::collect::testutil
