// Splitting of free-form Windows command lines and guessing the program file they start.
// Pure string functions: any input is accepted, unusable input gives empty results.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vadrelo::parse {

// Program part and argument part of a command line.
struct Command {
    std::string Program;
    std::string Args;
    bool operator==(const Command&) const = default;
};

Command SplitCommand(std::string_view line);

// Distinct candidate program paths, most likely first.
std::vector<std::string> ExeCandidates(std::string_view line);

// True when the string ends, ignoring case, with one of the program extensions.
bool hasProgramExt(std::string_view s);

// Part after the last backslash or slash; the whole string when there is none.
std::string BaseName(std::string_view path);

// Library loaded by a rundll32 command line, or empty.
std::string RundllTarget(std::string_view line);

// Turns kernel ("\??\", "\SystemRoot\") and system-relative ("System32\") paths into
// ordinary absolute ones below windir.
std::string NormalizeNTPath(std::string_view path, std::string_view windir);

// Trimmed string with one pair of enclosing double quotes removed.
std::string TrimQuotes(std::string_view s);

}  // namespace vadrelo::parse
