#include <windows.h>

#include "winapi/dll.hpp"
#include "winapi/shell.hpp"

namespace vadrelo::winapi {

Elevation IsElevated() {
    auto fn = proc::IsUserAnAdmin.As<BOOL(WINAPI*)()>();
    if (!fn) return {false, false};
    return {fn() != 0, true};
}

}  // namespace vadrelo::winapi
