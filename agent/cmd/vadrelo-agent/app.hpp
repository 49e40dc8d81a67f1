// One guided run of the program, offline or online.
#pragma once

#include <string>

#include "collect/environment.hpp"
#include "flags.hpp"
#include "ui/printer.hpp"

namespace vadrelo::main {

struct app {
    ui::Printer& p;
    std::string lang;  // "cs" or "sk"
    options opts;
    collect::Preflight pre;

    // The offline road with -offline, else the online one; the process exit code.
    int run();
};

int runOffline(app& a);
int runOnline(app& a);

}  // namespace vadrelo::main
