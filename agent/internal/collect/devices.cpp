#include "collect/devices.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "base/unique_list.hpp"
#include "collect/environment.hpp"
#include "parse/dates.hpp"
#include "parse/devices.hpp"
#include "privacy/devices.hpp"
#include "winapi/devices.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {
namespace {

constexpr uint32_t kMaxIndices = 50000;
constexpr uint32_t kBudgetEvery = 32;
constexpr std::string_view kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

struct deviceState {
    std::string status;
    int problem = 0;
    bool failed = false;
};

deviceState deviceStatus(const winapi::Device& d) {
    const auto st = d.Status();
    if (!st.ok()) return {"unknown", 0, true};
    if (st->Bits & winapi::DNHasProblem)
        return {st->Problem == winapi::CMProbDisabled ? "disabled" : "problem", static_cast<int>(st->Problem)};
    if (st->Bits & (winapi::DNDriverLoaded | winapi::DNStarted)) return {"ok", 0};
    return {"unknown", 0};
}

// The driver date from the binary FILETIME copy Windows keeps beside the text.
std::string dateFromFiletime(const winapi::Key& key) {
    const auto data = key.Binary("DriverDateData");
    const auto t = data ? parse::FiletimeToTime(*data) : std::nullopt;
    return t ? parse::isoDate(t->Year, t->Month, t->Day) : std::string();
}

// The key under which a device counts as already listed.
std::string duplicateKey(const model::Device& d) {
    std::string key = base::ascii::Lower(d.Class) + "|" + d.Name + "|" + d.Status + "|" + std::to_string(d.ProblemCode);
    if (!d.HardwareIDs.empty()) key += "|" + base::ascii::Lower(d.HardwareIDs.front());
    if (d.Driver) key += "|" + d.Driver->Version;
    return key;
}

int statusRank(const std::string& s) {
    if (s == "problem") return 0;
    if (s == "disabled") return 1;
    if (s == "unknown") return 2;
    return 3;
}

// One device as the document lists it, or absent for a software device without a problem.
std::optional<model::Device> describeDevice(const winapi::Device& d, driverCache& cache, bool& statusFailed) {
    const std::string raw = d.InstanceID();
    deviceState st = deviceStatus(d);
    statusFailed = statusFailed || st.failed;
    const bool troubled = st.status == "problem" || st.status == "disabled";
    if (!troubled && parse::IsSoftwareDevice(raw)) return std::nullopt;

    model::Device dev;
    dev.Class = d.Text(winapi::PropClass);
    const std::string description = d.Text(winapi::PropDeviceDesc);
    const std::string friendly = d.Text(winapi::PropFriendlyName);
    const bool bluetooth = parse::IsBluetoothDevice(raw);
    dev.Name = !friendly.empty() && !bluetooth && !privacy::HasPersonalName(dev.Class) ? friendly : description;

    dev.HardwareIDs = d.List(winapi::PropHardwareID).value_or(std::vector<std::string>{});
    std::optional<model::Driver> driver = readDriver(d.Text(winapi::PropDriver), cache);
    if (troubled || !driver) dev.CompatibleIDs = d.List(winapi::PropCompatibleIDs).value_or(std::vector<std::string>{});
    if (bluetooth) {
        for (auto& id : dev.HardwareIDs) id = privacy::MaskHex12(id);
        for (auto& id : dev.CompatibleIDs) id = privacy::MaskHex12(id);
    }

    const std::string scrubbed = privacy::ScrubInstanceID(raw);
    if (dev.Name.empty()) {
        if (!dev.HardwareIDs.empty()) {
            dev.Name = dev.HardwareIDs.front();
        } else {
            dev.Name = scrubbed.empty() ? "?" : scrubbed;
        }
    }
    // The driver's description repeats the device name on most devices; say it once.
    if (driver && driver->Description == dev.Name) driver->Description.clear();
    dev.Driver = std::move(driver);
    dev.Manufacturer = d.Text(winapi::PropMfg);
    dev.InstanceID = scrubbed;
    dev.Status = std::move(st.status);
    dev.ProblemCode = st.problem;
    return dev;
}

}  // namespace

std::string plainText(std::string_view s) {
    if (!s.starts_with("@")) return std::string(s);
    const size_t semi = s.rfind(';');
    if (semi == std::string_view::npos) return std::string(s);
    return std::string(base::ascii::Trim(s.substr(semi + 1)));
}

std::optional<model::Driver> readDriver(std::string_view key, driverCache& cache) {
    if (key.empty()) return std::nullopt;
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    std::optional<model::Driver> result;
    {
        const winapi::Key k = winapi::OpenKey(winapi::HKeyLocalMachine, std::string(kClassRoot) + std::string(key),
                                              winapi::ViewNative);
        if (k) {
            model::Driver d;
            d.Provider = plainText(k.Text("ProviderName"));
            d.Version = k.Text("DriverVersion");
            d.Date = parse::DriverDate(k.Text("DriverDate"));
            d.Inf = k.Text("InfPath");
            d.Description = plainText(k.Text("DriverDesc"));
            if (d.Date.empty()) d.Date = dateFromFiletime(k);
            if (!d.Provider.empty() || !d.Version.empty() || !d.Date.empty() || !d.Inf.empty() ||
                !d.Description.empty())
                result = std::move(d);
        }
    }
    cache.emplace(std::string(key), result);
    return result;
}

ApplyFn collectDevices(Context& ctx) {
    auto set = winapi::OpenPresentDevices();
    if (!set.ok()) {
        ctx.Fail("", "Seznam zařízení se nepodařilo přečíst: " + shortError(set.error()));
        return [](model::Diagnostics& doc) { doc.Devices.clear(); };
    }

    base::UniqueList<model::Device> unique;
    driverCache cache;
    bool statusFailed = false;
    for (uint32_t i = 0; i < kMaxIndices; ++i) {
        if (ctx.ExpiredAtStep(i, kBudgetEvery)) {
            ctx.Fail("", "Časový limit vypršel, seznam zařízení není úplný.");
            break;
        }
        const auto d = set->Device(i);
        if (!d) break;
        auto dev = describeDevice(*d, cache, statusFailed);
        if (!dev) continue;
        std::string key = duplicateKey(*dev);
        unique.Add(std::move(key), std::move(*dev));
    }
    set->Close();
    std::vector<model::Device> list = unique.Take();
    if (statusFailed) ctx.Fail("", "U některých zařízení se nepodařilo zjistit stav.");

    std::stable_sort(list.begin(), list.end(), [](const model::Device& a, const model::Device& b) {
        const int ra = statusRank(a.Status), rb = statusRank(b.Status);
        if (ra != rb) return ra < rb;
        if (a.Class != b.Class) return a.Class < b.Class;
        return a.Name < b.Name;
    });
    if (list.size() > MaxDevices) {
        list.resize(MaxDevices);
        ctx.Fail("", "Zařízení je víc, než se vejde do zprávy; seznam je zkrácen.");
    }
    return [list = std::move(list)](model::Diagnostics& doc) { doc.Devices = list; };
}

}  // namespace vadrelo::collect
