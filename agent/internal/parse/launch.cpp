#include "parse/launch.hpp"

#include <initializer_list>

#include "base/ascii.hpp"
#include "parse/command.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::parse {
namespace {

// Wrapping deeper than this is not followed: the innermost line found so far is judged.
constexpr int kMaxDepth = 8;

struct token {
    std::string text;       // without its quotes
    std::string_view rest;  // after the token, trimmed
    bool quoted = false;
};

// The next blank-separated token of s; a token beginning with a double quote runs to the next one.
token nextToken(std::string_view s) {
    s = unicode::Trim(s);
    token t;
    if (s.empty()) return t;
    size_t end;
    if (s.front() == '"') {
        t.quoted = true;
        const size_t close = s.find('"', 1);
        end = close == std::string_view::npos ? s.size() : close + 1;
        t.text = std::string(s.substr(1, (close == std::string_view::npos ? s.size() : close) - 1));
    } else {
        end = s.find_first_of(" \t");
        if (end == std::string_view::npos) end = s.size();
        t.text = std::string(s.substr(0, end));
    }
    t.rest = unicode::Trim(s.substr(end));
    return t;
}

std::string quoted(const std::string& s) {
    return s.find_first_of(" \t") != std::string::npos ? "\"" + s + "\"" : s;
}

bool isNamed(std::string_view program, std::initializer_list<std::string_view> names) {
    const std::string base = base::ascii::Lower(BaseName(TrimQuotes(program)));
    for (std::string_view n : names)
        if (base == n) return true;
    return false;
}

// After "start": an optional quoted title, then switches; "/d" takes a folder, "/affinity"
// and "/node" a number.
std::string afterStart(std::string_view rest) {
    bool titleSeen = false;
    while (true) {
        const token t = nextToken(rest);
        if (t.text.empty() && !t.quoted) return {};
        if (t.quoted && !titleSeen) {
            titleSeen = true;
            // A quoted program with nothing after it is the program, not a title.
            if (t.rest.empty() && !t.text.empty()) return std::string(unicode::Trim(rest));
            rest = t.rest;
            continue;
        }
        if (!t.quoted && t.text.starts_with('/')) {
            titleSeen = true;
            const std::string sw = base::ascii::Lower(t.text);
            rest = t.rest;
            if (sw == "/d" || sw == "/affinity" || sw == "/node") rest = nextToken(rest).rest;
            continue;
        }
        return std::string(unicode::Trim(rest));
    }
}

// Commands cmd runs itself: cmd is what such a line starts.
bool cmdBuiltIn(std::string_view line) {
    static constexpr std::string_view kBuiltIns[] = {
        "assoc", "break", "cd",    "chdir", "cls",   "color",  "copy",     "date",  "del",   "dir",  "echo",
        "endlocal", "erase", "exit", "for", "ftype", "goto",   "if",       "md",    "mkdir", "mklink", "move",
        "path",  "pause", "popd",  "prompt", "pushd", "rd",    "rem",      "ren",   "rename", "rmdir", "set",
        "setlocal", "shift", "time", "title", "type", "ver",   "verify",   "vol",
    };
    const std::string first = base::ascii::Lower(nextToken(line).text);
    for (std::string_view b : kBuiltIns)
        if (first == b) return true;
    return false;
}

// The command after cmd's /c or /k, or empty when there is none.
std::string cmdCommand(std::string_view args) {
    while (true) {
        const token t = nextToken(args);
        if (t.text.empty()) return {};
        const std::string sw = base::ascii::Lower(t.text);
        if (t.quoted || !sw.starts_with('/')) return {};
        args = t.rest;
        if (sw == "/c" || sw == "/k") break;
    }
    std::string_view rest = unicode::Trim(args);
    // cmd drops the outer pair of a line such as ""C:\a b\x.exe" -y".
    if (rest.size() >= 3 && rest.starts_with("\"\"") && rest.ends_with('"')) rest = rest.substr(1, rest.size() - 2);
    const token first = nextToken(rest);
    if (!first.quoted && base::ascii::Lower(first.text) == "start") return afterStart(first.rest);
    if (!first.quoted && cmdBuiltIn(rest)) return {};
    return std::string(rest);
}

std::string scriptHostCommand(std::string_view args) {
    while (true) {
        const token t = nextToken(args);
        if (t.text.empty()) return {};
        if (t.quoted || !t.text.starts_with("//")) return quoted(t.text);
        args = t.rest;
    }
}

std::string powershellCommand(std::string_view args) {
    while (true) {
        const token t = nextToken(args);
        if (t.text.empty() && !t.quoted) return {};
        const std::string sw = base::ascii::Lower(t.text);
        if (!t.quoted && (sw == "-file" || sw == "-f" || sw == "/file")) {
            const token script = nextToken(t.rest);
            return script.text.empty() ? std::string() : quoted(script.text);
        }
        args = t.rest;
    }
}

// One level of unwrapping; empty when the line is not a launcher it knows.
std::string unwrap(std::string_view line) {
    const Command cmd = SplitCommand(line);
    if (cmd.Program.empty()) return {};
    if (isNamed(cmd.Program, {"rundll32", "rundll32.exe"})) return {};
    if (cmd.Args.starts_with(',')) return std::string(unicode::Trim(std::string_view(cmd.Args).substr(1)));
    if (isNamed(cmd.Program, {"cmd", "cmd.exe", "%comspec%"})) return cmdCommand(cmd.Args);
    if (isNamed(cmd.Program, {"wscript", "wscript.exe", "cscript", "cscript.exe"})) return scriptHostCommand(cmd.Args);
    if (isNamed(cmd.Program, {"powershell", "powershell.exe", "pwsh", "pwsh.exe"})) return powershellCommand(cmd.Args);
    if (isNamed(cmd.Program, {"mshta", "mshta.exe"})) {
        const token t = nextToken(cmd.Args);
        return t.text.empty() ? std::string() : quoted(t.text);
    }
    return {};
}

}  // namespace

std::string StartedCommand(std::string_view line) {
    std::string current(unicode::Trim(line));
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        std::string inner = unwrap(current);
        if (inner.empty()) break;
        current = std::move(inner);
    }
    return current;
}

}  // namespace vadrelo::parse
