// The program's arguments as UTF-8, without the program name.
#pragma once

#include <string>
#include <vector>

namespace vadrelo::main {

// On Windows the arguments are taken from the UTF-16 command line (argv is in the ANSI code
// page and loses characters); elsewhere argv is used as it is.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace vadrelo::main
