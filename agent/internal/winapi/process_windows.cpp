/*
 * Flushes the open C output streams, then ends the process with code.
 */
#include <windows.h>

#include <cstdio>

#include "winapi/process.hpp"

namespace vadrelo::winapi {

void ExitNow(int code) {
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(code));
}

}  // namespace vadrelo::winapi
