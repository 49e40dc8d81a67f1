#include <windows.h>

#include "winapi/procedures_windows.hpp"
#include "winapi/shell.hpp"

namespace vadrelo::winapi {

Elevation IsElevated() {
    auto fn = proc::IsUserAnAdmin.Get();
    if (!fn) return {false, false};
    return {fn() != 0, true};
}

}  // namespace vadrelo::winapi
