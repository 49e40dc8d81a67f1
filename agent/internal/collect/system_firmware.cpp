/*
 * Builds the computer, board and BIOS facts, taking texts from the decoded SMBIOS table first and
 * filling blank ones from the registry. Placeholder clearing and the virtual machine verdict run
 * after that fill, so registry texts are judged as well. The boot mode is settled before Secure
 * Boot, which depends on it. Facts without an answer stay absent; an error entry is made for a
 * table that cannot be decoded and for a computer with neither manufacturer nor model.
 */
#include "base/ascii.hpp"
#include "collect/system.hpp"
#include "smbios/identity.hpp"
#include "winapi/system.hpp"

namespace vadrelo::collect {
namespace {

bool blank(std::string_view s) { return base::ascii::Trim(s).empty(); }

// White space alone counts as missing, and a field with content is kept, so the order of calls
// sets which source wins.
void fillFrom(std::string& field, const winapi::Key& key, std::string_view name) {
    if (blank(field)) field = key.Text(name);
}

void registryFallbacks(firmwareFacts& f, model::Baseboard& board) {
    if (winapi::Key k = winapi::OpenKey(winapi::HKeyLocalMachine, "HARDWARE\\DESCRIPTION\\System\\BIOS",
                                        winapi::ViewNative)) {
        fillFrom(f.Computer.Manufacturer, k, "SystemManufacturer");
        fillFrom(f.Computer.Model, k, "SystemProductName");
        fillFrom(f.Computer.Family, k, "SystemFamily");
        fillFrom(f.Computer.SKU, k, "SystemSKU");
        fillFrom(board.Manufacturer, k, "BaseBoardManufacturer");
        fillFrom(board.Product, k, "BaseBoardProduct");
        fillFrom(board.Version, k, "BaseBoardVersion");
        fillFrom(f.BIOS.Vendor, k, "BIOSVendor");
        fillFrom(f.BIOS.Version, k, "BIOSVersion");
        fillFrom(f.BIOS.Date, k, "BIOSReleaseDate");
    }
    if (winapi::Key k = winapi::OpenKey(winapi::HKeyLocalMachine, "HARDWARE\\DESCRIPTION\\System",
                                        winapi::ViewNative)) {
        // This value is a list: pieces are trimmed, blank ones dropped and the rest joined by one
        // space, so " VBOX ", "  ", "Sun" gives "VBOX Sun".
        if (blank(f.BIOS.Version)) {
            if (const auto parts = k.MultiString("SystemBiosVersion"); parts && !parts->empty()) {
                std::string joined;
                for (const auto& p : *parts) {
                    const std::string_view piece = base::ascii::Trim(p);
                    if (piece.empty()) continue;
                    if (!joined.empty()) joined += ' ';
                    joined += piece;
                }
                f.BIOS.Version = joined;
            }
        }
        // Comes after BIOSReleaseDate, so it counts only when that left the date blank.
        fillFrom(f.BIOS.Date, k, "SystemBiosDate");
    }
}

// Sources are asked in order and the first answer wins: Windows version, firmware query,
// PEFirmwareType, setup log. A PEFirmwareType other than 1 or 2 is no answer and falls through to
// the log.
std::optional<bool> firmwareIsUEFI(const environment& env) {
    if (env.major < 6) return false;
    if (const auto uefi = winapi::FirmwareIsUEFI()) return *uefi;
    const auto pe = winapi::ReadInt(winapi::HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Control", winapi::ViewNative,
                                    "PEFirmwareType");
    if (pe && *pe == 1) return false;
    if (pe && *pe == 2) return true;
    return bootEnvironmentFromSetupLog(env);
}

// A stored value beats every deduction. Without one, Windows 6.1 gives false even on UEFI, while
// 6.2 on UEFI gives no answer.
std::optional<bool> secureBoot(const environment& env, const std::optional<bool>& uefi) {
    const auto enabled = winapi::ReadInt(winapi::HKeyLocalMachine,
                                         "SYSTEM\\CurrentControlSet\\Control\\SecureBoot\\State", winapi::ViewNative,
                                         "UEFISecureBootEnabled");
    if (enabled) return *enabled != 0;
    const bool beforeWindows8 = env.major < 6 || (env.major == 6 && env.minor <= 1);
    // An empty optional does not equal false, so an unknown boot mode falls through to "absent"
    // instead of "off".
    if (beforeWindows8 || uefi == false) return false;
    return std::nullopt;
}

}  // namespace

std::string chassisClass(int code) {
    switch (code) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 15:
    case 24: return "desktop";
    case 8:
    case 9:
    case 10:
    case 14:
    case 31: return "notebook";
    case 11:
    case 30:
    case 32: return "tablet";
    case 13: return "all_in_one";
    case 17:
    case 23:
    case 25:
    case 28:
    case 29: return "server";
    case 35:
    case 36: return "mini_pc";
    // Codes from 1 to 36 without a class of their own, such as 12 or 33, are "other"; 2 and
    // anything out of range, such as 0 or 37, are "unknown".
    default: return code >= 1 && code <= 36 && code != 2 ? "other" : "unknown";
    }
}

std::optional<smbios::Info> readSMBIOS(Context& ctx) {
    std::vector<uint8_t> raw;
    // An empty firmware answer counts as none, so the registry copy is tried then too.
    if (auto table = winapi::SMBIOSRaw(); table && !table->empty()) {
        raw = std::move(*table);
    } else if (winapi::Key k = winapi::OpenKey(winapi::HKeyLocalMachine,
                                               "SYSTEM\\CurrentControlSet\\Services\\mssmbios\\Data",
                                               winapi::ViewNative)) {
        if (auto v = k.Raw("SMBiosData"); v && v->Type == winapi::RegBinary) raw = std::move(v->Data);
    }
    // Having no table is not an error, so this returns before the parser can report one.
    if (raw.empty()) return std::nullopt;
    smbios::Result r = smbios::ParseRaw(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    if (!r.ok()) {
        ctx.Fail("smbios", "Popis hardwaru z BIOSu nelze přečíst: " + r.error().Text);
        return std::nullopt;
    }
    return std::move(r).value();
}

firmwareFacts collectFirmware(Context& ctx, const environment& env, const std::optional<smbios::Info>& info) {
    firmwareFacts f;
    f.Computer.Chassis = "unknown";
    model::Baseboard board;
    if (info) {
        f.Computer.Manufacturer = info->SystemManufacturer;
        f.Computer.Model = info->SystemProduct;
        f.Computer.Family = info->SystemFamily;
        f.Computer.SKU = info->SystemSKU;
        f.Computer.Serial = info->SystemSerial;
        f.Computer.Chassis = chassisClass(info->ChassisType);
        board.Manufacturer = info->BoardManufacturer;
        board.Product = info->BoardProduct;
        board.Version = info->BoardVersion;
        f.BIOS.Vendor = info->BIOSVendor;
        f.BIOS.Version = info->BIOSVersion;
        f.BIOS.Date = info->BIOSDate;
    }
    registryFallbacks(f, board);

    if (f.Computer.Manufacturer.empty() && f.Computer.Model.empty())
        ctx.Fail("computer", "Výrobce a model počítače se nepodařilo zjistit.");
    // Runs after the manufacturer and model check and covers just these three fields; board texts
    // keep their placeholders.
    for (std::string* s : {&f.Computer.Serial, &f.Computer.SKU, &f.Computer.Family})
        if (smbios::IsPlaceholder(*s)) s->clear();

    // Left absent when none of the three is known, so "not virtual" stays distinct from "cannot
    // tell". Board texts alone do not trigger a verdict.
    if (!f.Computer.Manufacturer.empty() || !f.Computer.Model.empty() || !f.BIOS.Vendor.empty())
        f.Computer.IsVirtual = smbios::IsVirtual({f.Computer.Manufacturer, f.Computer.Model, board.Manufacturer,
                                                  board.Product, f.BIOS.Vendor, f.BIOS.Version});

    f.BIOS.UEFI = firmwareIsUEFI(env);
    f.BIOS.SecureBoot = secureBoot(env, f.BIOS.UEFI);
    if (const auto tpm = winapi::TPMVersion()) {
        f.BIOS.TPMPresent = tpm->Present;
        // With any other version the text stays empty, though presence is still reported.
        if (tpm->Version == 1) f.BIOS.TPMVersion = "1.2";
        if (tpm->Version == 2) f.BIOS.TPMVersion = "2.0";
    }

    if (!board.Manufacturer.empty() || !board.Product.empty() || !board.Version.empty()) f.Baseboard = board;
    return f;
}

}  // namespace vadrelo::collect
