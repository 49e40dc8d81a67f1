// The program's command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flagset.hpp"

namespace vadrelo::main {

struct options {
    std::string server;
    std::string lang;
    std::string out;
    bool offline = false;
    bool noBrowser = false;
    bool version = false;
    bool debug = false;
};

struct usageLine {
    std::string flag;  // "-name" and its value hint
    std::string text;
};

struct parsedFlags {
    options opts;
    std::vector<usageLine> usage;  // filled only on error
    std::optional<FlagError> err;
};

// The -server default: the build's server, or plain http on the loopback address.
std::string defaultServer();

// Defines and parses the flags, with help texts in lang.
parsedFlags parseFlags(const std::vector<std::string>& args, std::string_view lang);

}  // namespace vadrelo::main
