#include "args.hpp"
#include "run.hpp"
#include "winapi/process.hpp"

// The process ends without static destructors: see ExitNow.
int main(int argc, char** argv) {
    vadrelo::winapi::ExitNow(vadrelo::main::run(vadrelo::main::programArguments(argc, argv)));
}
