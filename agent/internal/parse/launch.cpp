#include "parse/launch.hpp"

#include "base/ascii.hpp"
#include "parse/command.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::parse {
namespace {

// Wrapping deeper than this is not followed: the innermost line found so far is judged.
constexpr int kMaxDepth = 8;

struct token {
    std::string_view text;  // without its quotes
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
        t.text = s.substr(1, (close == std::string_view::npos ? s.size() : close) - 1);
    } else {
        end = s.find_first_of(" \t");
        if (end == std::string_view::npos) end = s.size();
        t.text = s.substr(0, end);
    }
    t.rest = unicode::Trim(s.substr(end));
    return t;
}

std::string quoted(std::string_view s) {
    return s.find_first_of(" \t") != std::string_view::npos ? "\"" + std::string(s) + "\"" : std::string(s);
}

// word is one of names, a list separated by '|', in any case.
bool oneOf(std::string_view word, std::string_view names) {
    while (!names.empty()) {
        const size_t bar = names.find('|');
        if (base::ascii::EqualFold(word, names.substr(0, bar))) return true;
        if (bar == std::string_view::npos) break;
        names.remove_prefix(bar + 1);
    }
    return false;
}

// The program's file name is one of names.
bool isNamed(std::string_view program, std::string_view names) {
    const std::string path = TrimQuotes(program);
    const size_t sep = path.find_last_of("\\/");
    return oneOf(std::string_view(path).substr(sep == std::string::npos ? 0 : sep + 1), names);
}

// Commands cmd runs itself: cmd is what such a line starts.
constexpr std::string_view kCmdBuiltIns =
    "assoc|break|cd|chdir|cls|color|copy|date|del|dir|echo|endlocal|erase|exit|for|ftype|goto|if|md|mkdir|"
    "mklink|move|path|pause|popd|prompt|pushd|rd|rem|ren|rename|rmdir|set|setlocal|shift|time|title|type|ver|"
    "verify|vol";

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
            rest = t.rest;
            if (oneOf(t.text, "/d|/affinity|/node")) rest = nextToken(rest).rest;
            continue;
        }
        return std::string(unicode::Trim(rest));
    }
}

// The command after cmd's /c or /k, or empty when there is none.
std::string cmdCommand(std::string_view args) {
    while (true) {
        const token t = nextToken(args);
        if (t.text.empty() || t.quoted || !t.text.starts_with('/')) return {};
        args = t.rest;
        if (base::ascii::EqualFold(t.text, "/c") || base::ascii::EqualFold(t.text, "/k")) break;
    }
    std::string_view rest = unicode::Trim(args);
    // cmd drops the outer pair of a line such as ""C:\a b\x.exe" -y".
    if (rest.size() >= 3 && rest.starts_with("\"\"") && rest.ends_with('"')) rest = rest.substr(1, rest.size() - 2);
    const token first = nextToken(rest);
    if (first.quoted) return std::string(rest);
    if (base::ascii::EqualFold(first.text, "start")) return afterStart(first.rest);
    if (oneOf(first.text, kCmdBuiltIns)) return {};
    return std::string(rest);
}

// wscript, cscript: the first argument that is not a "//" switch; powershell: what follows
// -File; mshta: its first argument.
std::string scriptOf(std::string_view args, bool powershell) {
    bool next = !powershell;
    while (true) {
        const token t = nextToken(args);
        if (t.text.empty()) return {};
        if (powershell) {
            if (next) return quoted(t.text);
            next = !t.quoted && oneOf(t.text, "-file|-f|/file");
        } else if (t.quoted || !t.text.starts_with("//")) {
            return quoted(t.text);
        }
        args = t.rest;
    }
}

// One level of unwrapping; empty when the line is not a launcher it knows.
std::string unwrap(std::string_view line) {
    const Command cmd = SplitCommand(line);
    if (cmd.Program.empty() || isNamed(cmd.Program, "rundll32|rundll32.exe")) return {};
    if (cmd.Args.starts_with(',')) return std::string(unicode::Trim(std::string_view(cmd.Args).substr(1)));
    if (isNamed(cmd.Program, "cmd|cmd.exe|%comspec%")) return cmdCommand(cmd.Args);
    if (isNamed(cmd.Program, "wscript|wscript.exe|cscript|cscript.exe|mshta|mshta.exe")) return scriptOf(cmd.Args, false);
    if (isNamed(cmd.Program, "powershell|powershell.exe|pwsh|pwsh.exe")) return scriptOf(cmd.Args, true);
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
