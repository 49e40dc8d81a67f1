/*
 * Asks Windows for facts in three ways: WQL queries through WMI, the update agent's last success
 * dates through IDispatch, and a security provider's health through a plain exported function. The
 * two COM paths begin with comInit, whose apartment has to outlive the interface pointers obtained
 * after it. A query then passes from connect to execQuery, and ReadWMIRows is given nextRow as its
 * source of rows. Failed COM calls on the way to a result come back as errors carrying the
 * HRESULT, while a single unreadable property or date is left out or becomes 0.
 */
#include <windows.h>

#include <oleauto.h>
#include <wbemcli.h>

#include <cstring>

#include "base/result.hpp"
#include "winapi/com_windows.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/wide.hpp"
#include "winapi/wmi.hpp"

namespace vadrelo::winapi {
namespace {

constexpr HRESULT kChangedMode = static_cast<HRESULT>(0x80010106);  // RPC_E_CHANGED_MODE
constexpr long kConnectUseMaxWait = 128;                            // WBEM_FLAG_CONNECT_USE_MAX_WAIT
// 16 (return immediately) + 32 (forward only). ExecQuery then returns before the query has run, so
// a bad query may surface only in the status of a later Next.
constexpr long kReturnImmediatelyForwardOnly = 48;
constexpr DWORD kAuthnWinNT = 10, kAuthzNone = 0, kAuthnLevelCall = 3, kAuthnLevelDefault = 0, kImpImpersonate = 3;
constexpr LCID kSystemDefaultLocale = 1024;

const CLSID kClsidWbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID kIidWbemLocator = {0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidNull = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// COM on this thread for one query.
base::Result<ComApartment> comInit() {
    // The rest of the COM code calls these through Get() with no null check, so a procedure newly
    // used there belongs in this list too.
    if (auto found = FindAll({&proc::CoInitializeEx, &proc::CoUninitialize, &proc::CoCreateInstance,
                              &proc::CoSetProxyBlanket, &proc::CLSIDFromProgID, &proc::SysAllocString,
                              &proc::SysFreeString, &proc::VariantClear});
        !found.ok())
        return found.error();
    // Starts as a failure, so only a status actually written by the call can count as success.
    HRESULT hr = E_FAIL;
    ComApartment apartment = EnterComApartment(COINIT_MULTITHREADED, &hr);
    // A thread already in another apartment keeps it, and whoever set it up undoes it.
    if (FAILED(hr) && hr != kChangedMode) return COMError("CoInitializeEx", static_cast<uint32_t>(hr));
    // Process-wide and refused once set; the query works either way.
    if (auto security = proc::CoInitializeSecurity.Get())
        security(nullptr, -1, nullptr, nullptr, kAuthnLevelDefault, kImpImpersonate, nullptr, EOAC_NONE, nullptr);
    return apartment;
}

// A blanket applies to one proxy, not to those obtained from it, which is why connect and
// execQuery each set it on their own interface.
void setProxyBlanket(IUnknown* object) {
    proc::CoSetProxyBlanket.Get()(object, kAuthnWinNT, kAuthzNone, nullptr, kAuthnLevelCall, kImpImpersonate, nullptr,
                                  EOAC_NONE);
}

// convert passes vt on as a bare number, so the portable Var constants must equal the Windows
// ones.
static_assert(VT_I2 == VarI2 && VT_I4 == VarI4 && VT_R8 == VarR8 && VT_DATE == VarDate && VT_BSTR == VarBSTR &&
              VT_BOOL == VarBool && VT_UI1 == VarUI1 && VT_UI2 == VarUI2 && VT_UI4 == VarUI4 && VT_INT == VarInt &&
              VT_UINT == VarUInt);
static_assert(WBEM_S_FALSE == WbemSFalse && WBEM_S_TIMEDOUT == WbemSTimedOut);

std::optional<WMIValue> convert(const VARIANT& v) {
    uint64_t payload = 0;
    static_assert(sizeof v.llVal == sizeof payload);
    // Copies the whole eight-byte union whatever the type is. A VT_R8 or VT_DATE fills it, a VT_I4
    // only the low four bytes, so the payload means nothing without vt.
    std::memcpy(&payload, &v.llVal, sizeof payload);
    std::u16string_view text;
    if (v.vt == VT_BSTR && v.bstrVal != nullptr) {
        // The length prefix counts bytes.
        const size_t units = reinterpret_cast<const uint32_t*>(v.bstrVal)[-1] / 2;
        text = std::u16string_view(reinterpret_cast<const char16_t*>(v.bstrVal), units);
    }
    return VariantValue(v.vt, payload, text);
}

// The namespace's services, with the blanket that lets its calls impersonate this caller.
base::Result<ComPtr<IWbemServices>> connect(std::string_view ns) {
    ComPtr<IWbemLocator> locator;
    HRESULT hr = proc::CoCreateInstance.Get()(kClsidWbemLocator, nullptr, CLSCTX_INPROC_SERVER, kIidWbemLocator,
                                              locator.ReceiveVoid());
    if (FAILED(hr) || !locator) return COMError("WbemLocator", static_cast<uint32_t>(hr));
    const Bstr space = MakeBstr(ns);
    ComPtr<IWbemServices> services;
    // Null user and password mean the caller's own identity. The max-wait flag bounds the call,
    // which could otherwise block indefinitely on a broken WMI service.
    hr = locator->ConnectServer(space.Get(), nullptr, nullptr, nullptr, kConnectUseMaxWait, nullptr, nullptr,
                                services.Receive());
    if (FAILED(hr) || !services) return COMError("WMI ConnectServer", static_cast<uint32_t>(hr));
    setProxyBlanket(services.Get());
    return services;
}

// The rows of a WQL query, read forward only as they come.
base::Result<ComPtr<IEnumWbemClassObject>> execQuery(IWbemServices* services, std::string_view query) {
    const Bstr language = MakeBstr("WQL");
    const Bstr text = MakeBstr(query);
    ComPtr<IEnumWbemClassObject> rows;
    const HRESULT hr = services->ExecQuery(language.Get(), text.Get(), kReturnImmediatelyForwardOnly, nullptr,
                                           rows.Receive());
    if (FAILED(hr) || !rows) return COMError("WMI ExecQuery", static_cast<uint32_t>(hr));
    setProxyBlanket(rows.Get());
    return rows;
}

// One object from the enumerator, with the wanted properties it has in a form the row keeps.
WMINext nextRow(IEnumWbemClassObject* rows, const std::vector<std::wstring>& names,
                const std::vector<std::string>& properties) {
    ComPtr<IWbemClassObject> object;
    ULONG got = 0;
    const HRESULT next = rows->Next(static_cast<long>(WMINextTimeoutMs), 1, object.Receive(), &got);
    WMINext n{static_cast<uint32_t>(next), std::nullopt};
    // No row here, but the status still goes back, so the reader can tell the end of the rows from
    // a timeout or a failure.
    if (next != S_OK || got == 0 || !object) return n;
    WMIRow row;
    for (size_t i = 0; i < names.size(); ++i) {
        Variant v;
        // names[i] and properties[i] are the same property, wide and narrow. One that the object
        // lacks is skipped, and the row keeps the others.
        if (FAILED(object->Get(names[i].c_str(), 0, v.Receive(), nullptr, nullptr))) continue;
        if (auto value = convert(v.Get())) row.emplace(properties[i], std::move(*value));
    }
    // Set even when no property was readable: an empty row is still an object found, unlike the
    // nullopt above.
    n.Row = std::move(row);
    return n;
}

// A property read through IDispatch.
base::Status<> dispatchGet(IDispatch* object, const char* name, Variant& out) {
    std::wstring wide = Wide(name);
    // GetIDsOfNames takes non-const strings, hence the writable local copy.
    LPOLESTR names[] = {wide.data()};
    DISPID id = 0;
    HRESULT hr = object->GetIDsOfNames(kIidNull, names, 1, kSystemDefaultLocale, &id);
    if (FAILED(hr)) return COMError(std::string("GetIDsOfNames ") + name, static_cast<uint32_t>(hr));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    hr = object->Invoke(id, kIidNull, kSystemDefaultLocale, DISPATCH_PROPERTYGET, &none, out.Receive(), nullptr,
                        nullptr);
    if (FAILED(hr)) return COMError(std::string("Invoke ") + name, static_cast<uint32_t>(hr));
    return {};
}

// Gives 0 for a failed read or a value that is not a date, so one missing date does not lose the
// other. As an OLE date, 0 is 30 December 1899, which no real update can have.
double dateOf(IDispatch* object, const char* name) {
    Variant v;
    if (!dispatchGet(object, name, v).ok() || v.Get().vt != VT_DATE) return 0;
    return v.Get().date;
}

}  // namespace

WMIResult WMIQuery(std::string_view ns, std::string_view query, const std::vector<std::string>& properties) {
    // Declared first and so destroyed last: the services and rows are released while COM is still
    // up on this thread.
    auto apartment = comInit();
    if (!apartment.ok()) return apartment.error();
    auto services = connect(ns);
    if (!services.ok()) return services.error();
    auto rows = execQuery(services->Get(), query);
    if (!rows.ok()) return rows.error();
    std::vector<std::wstring> names;
    for (const auto& p : properties) names.push_back(Wide(p));
    return ReadWMIRows([&] { return nextRow(rows->Get(), names, properties); });
}

base::Result<UpdateTimes> WindowsUpdateTimes() {
    auto apartment = comInit();
    if (!apartment.ok()) return apartment.error();
    CLSID clsid;
    HRESULT hr = proc::CLSIDFromProgID.Get()(L"Microsoft.Update.AutoUpdate", &clsid);
    if (FAILED(hr)) return COMError("CLSIDFromProgID", static_cast<uint32_t>(hr));
    ComPtr<IDispatch> autoUpdate;
    hr = proc::CoCreateInstance.Get()(clsid, nullptr, CLSCTX_INPROC_SERVER, kIidDispatch, autoUpdate.ReceiveVoid());
    if (FAILED(hr) || !autoUpdate) return COMError("Microsoft.Update.AutoUpdate", static_cast<uint32_t>(hr));
    Variant results;
    if (auto st = dispatchGet(autoUpdate.Get(), "Results", results); !st.ok()) return st.error();
    // The variant owns this pointer and no reference is added, so results must stay alive through
    // both dateOf calls.
    if (results.Get().vt != VT_DISPATCH || results.Get().pdispVal == nullptr)
        return base::TextError("Results is not an object");
    UpdateTimes out;
    out.LastSearchSuccess = dateOf(results.Get().pdispVal, "LastSearchSuccessDate");
    out.LastInstallationSuccess = dateOf(results.Get().pdispVal, "LastInstallationSuccessDate");
    return out;
}

base::Result<uint32_t> SecurityCenterHealth(uint32_t provider) {
    const auto f = proc::WscGetSecurityProviderHealth.Get();
    if (f == nullptr) return base::TextError("WscGetSecurityProviderHealth is missing");
    DWORD health = 0;
    const HRESULT hr = f(provider, &health);
    // Compared with S_OK rather than tested with FAILED, because S_FALSE is a success code that
    // means the Security Center service is not running.
    if (hr != S_OK) return COMError("WscGetSecurityProviderHealth", static_cast<uint32_t>(hr));
    return static_cast<uint32_t>(health);
}

// Only looks the procedure up; a true result does not promise that a health query will succeed.
bool SecurityCenterAvailable() { return proc::WscGetSecurityProviderHealth.Found(); }

}  // namespace vadrelo::winapi
