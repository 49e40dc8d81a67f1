// The whole program: preflight, version request, command line, printer, failure handler and
// the guided run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app.hpp"
#include "collect/environment.hpp"

namespace vadrelo::main {

// The program for its arguments (without the program name); the process exit code.
int run(const std::vector<std::string>& args);

// run after the preflight, with the guided run replaceable (tests).
int runWith(const collect::Preflight& pre, const std::vector<std::string>& args,
            const std::function<int(app&)>& guided);

}  // namespace vadrelo::main
