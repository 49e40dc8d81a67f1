// The "system" section: operating system, machine identity, firmware and computer
// identity, processor and memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collect/collect.hpp"
#include "collect/environment.hpp"
#include "cpuid/cpuid.hpp"
#include "model/diagnostics.hpp"
#include "smbios/smbios.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {

// The section's run function.
ApplyFn collectSystem(Context& ctx);
// The same over a given environment (tests install several machines in one process).
ApplyFn collectSystemOn(Context& ctx, const environment& e);

model::OS collectOS(Context& ctx, const environment& env);

// The decoded SMBIOS table, from the firmware or the registry copy; none when neither has
// one (not an error) or it cannot be decoded (an error entry).
std::optional<smbios::Info> readSMBIOS(Context& ctx);

struct firmwareFacts {
    model::Computer Computer;
    std::optional<model::Baseboard> Baseboard;
    model::BIOS BIOS;
};
firmwareFacts collectFirmware(Context& ctx, const environment& env, const std::optional<smbios::Info>& info);

// "desktop", "notebook", ... for an SMBIOS chassis type code.
std::string chassisClass(int code);

// Boot mode Windows Setup detected, from Panther\setupact.log; absent without an answer.
std::optional<bool> bootEnvironmentFromSetupLog(const environment& env);

// The answer of one line for bootEnvironmentFromSetupLog, when it has one.
std::optional<bool> bootEnvironmentOfLine(std::string_view line);

model::CPU collectCPU(Context& ctx, const environment& env);
// Whether the processor runs 64-bit code: yes on a 64-bit Windows, else as the processor
// answers; absent when it cannot tell.
std::optional<bool> supports64Bit(bool is64BitWindows, cpuid::Answer processor);
model::Memory collectMemory(Context& ctx, const std::optional<smbios::Info>& info);

// Anonymous id of the Windows installation: SHA-256 over the prefixed, lower-cased
// MachineGuid as 64 hex digits; empty (with an error entry) when it cannot be read.
std::string machineID(Context& ctx);

// The digest machineID writes for a MachineGuid.
std::string machineIDOf(std::string_view machineGuid);

// Short text of the system error of a key that failed to open.
std::string registryError(const winapi::Key& key);

}  // namespace vadrelo::collect
