/*
 * Flushes the C streams first, because _exit skips that and the exit handlers.
 */
#include <unistd.h>

#include <cstdio>

#include "winapi/process.hpp"

namespace vadrelo::winapi {

void ExitNow(int code) {
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace vadrelo::winapi
