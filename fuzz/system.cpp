// The whole system section over a machine whose SMBIOS table and registry come from the
// input: then sanitised, the document must give JSON that parses back.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "collect/system.hpp"
#include "input.hpp"
#include "model/json.hpp"
#include "model/sanitize.hpp"
#include "winapi/fake/install.hpp"
#include "winapi/fake/machine.hpp"
#include "winapi/fake/regfile.hpp"

namespace {

namespace fake = vadrelo::winapi::fake;
namespace collect = vadrelo::collect;

// Builds a fake machine from the input, collects the system section on it, sanitises the document
// and checks that its JSON parses. The first byte picks a Windows preset and switches optional
// parts; the following bytes fill in the figures, then the SMBIOS table, and what is left is the
// registry text. The input is consumed in order, so moving one read shifts the meaning of all
// later bytes.
struct Preset {
    uint32_t major, minor, build;
    bool wow64;
    const char* arch;
};
constexpr Preset kPresets[] = {{5, 1, 2600, false, "x86"},
                               {6, 1, 7601, true, "amd64"},
                               {10, 0, 19045, true, "amd64"},
                               {10, 0, 22631, true, "arm64"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vadrelo::fuzz::Input in(data, size);
    const uint8_t flags = in.byte();
    // The low two bits pick the preset and the higher ones are separate switches. Flags 46 (32 + 8
    // + 4 + 2) give preset 2, build 19045, with uefi set to false and the SMBIOS table present.
    const Preset& p = kPresets[flags % std::size(kPresets)];

    fake::FakeMachine m;
    m.system.version = vadrelo::winapi::OSVersion{p.major, p.minor, p.build, "", (flags & 4) == 0};
    m.system.wow64 = p.wow64;
    m.system.nativeArch = p.arch;
    m.system.logicalProcessors = 1 + in.byte() % 16;
    // Drawn apart from the logical count, so it may be zero or exceed it.
    m.system.physicalCores = in.byte() % 16;
    m.system.memory = vadrelo::winapi::MemoryStatus{in.number(5), in.number(5)};
    m.system.uptimeSeconds = in.number(4);
    // Without bit 8 the field keeps its default, a third case beside true and false.
    if (flags & 8) m.system.uefi = (flags & 16) != 0;
    m.system.windowsDirectory = "C:\\Windows";
    m.system.systemDirectory = "C:\\Windows\\system32";
    m.system.computerName = "PC";
    m.environment["SystemRoot"] = "C:\\Windows";
    m.environment["windir"] = "C:\\Windows";

    const size_t tableSize = in.number(2);
    std::string table;
    // The claimed size may exceed what is left, so the loop also ends with the input. The bytes
    // are consumed even when bit 32 leaves the table out.
    for (size_t i = 0; i < tableSize && !in.empty(); ++i) table += static_cast<char>(in.byte());
    if (flags & 32) m.firmware.smbios = std::vector<uint8_t>(table.begin(), table.end());
    const std::string_view reg = in.rest();
    (void)fake::ImportReg(m.registry, reg);

    std::string_view lines = reg;
    // A last line without a line break is taken whole, and removing all that remains ends the
    // loop.
    while (!lines.empty()) {
        const size_t nl = lines.find('\n');
        (void)collect::bootEnvironmentOfLine(lines.substr(0, nl));
        lines.remove_prefix(nl == std::string_view::npos ? lines.size() : nl + 1);
    }

    vadrelo::model::Diagnostics doc;
    {
        // Must be built before the environment is gathered and live until the collection is done.
        fake::FakeMachineScope scope(m);
        const collect::environment e = collect::gatherEnvironment();
        collect::Context ctx("system", collect::Clock::now() + std::chrono::seconds(20));
        collect::collectSystemOn(ctx, e)(doc);
    }
    // A fixed time, so that sanitising does not depend on when the input is run.
    vadrelo::model::Sanitize(doc, std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
    const std::string json = vadrelo::model::ToJSON(doc, false);
    // With exceptions turned off, a parse error comes back as a discarded value.
    if (nlohmann::json::parse(json, nullptr, false).is_discarded())
        vadrelo::fuzz::fail("system: JSON does not parse", json);
    return 0;
}
