#include <windows.h>

#include "base/scoped.hpp"
#include "winapi/shell.hpp"

namespace vadrelo::winapi {
namespace {

struct SidTraits {
    using Handle = PSID;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { FreeSid(h); }
};
using ScopedSid = base::Scoped<SidTraits>;

}  // namespace

// The test IsUserAnAdmin makes, asked of advapi32 directly: the environment needs it at
// start-up, and loading shell32 for it would cost more than the whole test. Under UAC the
// administrators group of an unelevated token is deny-only, which does not count as member.
Elevation IsElevated() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID raw = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &raw))
        return {false, false};
    const ScopedSid admins(raw);
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, admins.Get(), &member)) return {false, false};
    return {member != FALSE, true};
}

}  // namespace vadrelo::winapi
