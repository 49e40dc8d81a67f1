// A command-line flag set with the semantics of Go's flag package: "-name value",
// "-name=value", "--name", boolean flags bare or with "=true"/"=false", "--" ends the flags and
// the first non-flag argument stops parsing. It prints nothing; errors are returned.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::main {

struct FlagError {
    bool help = false;  // "-h" or "-help" was given and is not a defined flag
    std::string text;
};

class FlagSet {
public:
    struct Flag {
        std::string name;
        std::string usage;
        std::string* text = nullptr;  // exactly one of text and boolean is set
        bool* boolean = nullptr;
    };

    void String(std::string name, std::string* target, std::string usage);
    void Bool(std::string name, bool* target, std::string usage);

    std::optional<FlagError> Parse(const std::vector<std::string>& args);

    // Arguments left after the flags.
    const std::vector<std::string>& Args() const { return rest_; }

    // The defined flags in alphabetical order of name.
    std::vector<const Flag*> Sorted() const;

private:
    std::map<std::string, Flag, std::less<>> flags_;
    std::vector<std::string> rest_;
};

// The text in double quotes with Go-style escapes (as the %q verb writes it).
std::string Quote(std::string_view s);

}  // namespace vadrelo::main
