#include <mbedtls/sha256.h>

#include "base/ascii.hpp"
#include "collect/system.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {
namespace {

// Build constant: ties the id to this product, so it cannot be matched with a plain hash of
// the MachineGuid from elsewhere.
constexpr std::string_view kMachineIDPrefix = "kelp-wbox-tag-slot-z3:";

}  // namespace

std::string machineIDOf(std::string_view machineGuid) {
    const std::string input = std::string(kMachineIDPrefix) + base::ascii::Lower(machineGuid);
    unsigned char digest[32];
    mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest, 0);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string machineID(Context& ctx) {
    const std::string guid = winapi::ReadString(winapi::HKeyLocalMachine, "SOFTWARE\\Microsoft\\Cryptography",
                                                winapi::ViewNative, "MachineGuid");
    if (guid.empty()) {
        ctx.Fail("machine_id", "Identifikátor instalace Windows (MachineGuid) nelze přečíst.");
        return {};
    }
    return machineIDOf(guid);
}

}  // namespace vadrelo::collect
