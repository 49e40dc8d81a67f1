#include "parse/launch.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "parse/command.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::parse {
namespace {

// Wrapping deeper than this is not followed: the innermost line found so far is judged.
constexpr int kMaxDepth = 8;

// Every text here is a piece of the line given, so no step copies it.
struct token {
    std::string_view text;   // without its quotes
    std::string_view whole;  // with them
    std::string_view rest;   // after the token, trimmed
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
        t.text = s.substr(1, end - 1 - (close != std::string_view::npos));
    } else {
        end = s.find_first_of(" \t");
        if (end == std::string_view::npos) end = s.size();
        t.text = s.substr(0, end);
    }
    t.whole = s.substr(0, end);
    t.rest = unicode::Trim(s.substr(end));
    return t;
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

// The program's file name (quotes aside) is one of names.
bool isNamed(std::string_view program, std::string_view names) {
    const token t = nextToken(program);
    const std::string_view path = t.quoted ? t.text : program;
    const size_t sep = path.find_last_of("\\/");
    return oneOf(path.substr(sep == std::string_view::npos ? 0 : sep + 1), names);
}

// Commands cmd runs itself: cmd is what such a line starts.
constexpr std::string_view kCmdBuiltIns =
    "assoc|break|cd|chdir|cls|color|copy|date|del|dir|echo|endlocal|erase|exit|for|ftype|goto|if|md|mkdir|"
    "mklink|move|path|pause|popd|prompt|pushd|rd|rem|ren|rename|rmdir|set|setlocal|shift|time|title|type|ver|"
    "verify|vol";

// After "start": an optional quoted title, then switches; "/d" takes a folder, "/affinity"
// and "/node" a number.
std::string_view afterStart(std::string_view rest) {
    bool titleSeen = false;
    while (true) {
        const token t = nextToken(rest);
        if (t.whole.empty()) return {};
        if (t.quoted && !titleSeen) {
            titleSeen = true;
            // A quoted program with nothing after it is the program, not a title.
            if (t.rest.empty() && !t.text.empty()) return t.whole;
            rest = t.rest;
            continue;
        }
        if (!t.quoted && t.text.starts_with('/')) {
            titleSeen = true;
            rest = t.rest;
            if (oneOf(t.text, "/d|/affinity|/node")) rest = nextToken(rest).rest;
            continue;
        }
        return rest;
    }
}

// The command after cmd's /c or /k, or empty when there is none.
std::string_view cmdCommand(std::string_view args) {
    while (true) {
        const token t = nextToken(args);
        if (t.text.empty() || t.quoted || !t.text.starts_with('/')) return {};
        args = t.rest;
        if (oneOf(t.text, "/c|/k")) break;
    }
    // cmd drops the outer pair of a line such as ""C:\a b\x.exe" -y".
    if (args.size() >= 3 && args.starts_with("\"\"") && args.ends_with('"')) args = args.substr(1, args.size() - 2);
    const token first = nextToken(args);
    if (first.quoted) return args;
    if (base::ascii::EqualFold(first.text, "start")) return afterStart(first.rest);
    if (oneOf(first.text, kCmdBuiltIns)) return {};
    return args;
}

// wscript, cscript, mshta: the first argument that is not a "//" switch; powershell: what
// follows -File.
std::string_view scriptOf(std::string_view args, bool powershell) {
    bool next = !powershell;
    while (true) {
        const token t = nextToken(args);
        if (t.text.empty()) return {};
        if (powershell) {
            if (next) return t.whole;
            next = !t.quoted && oneOf(t.text, "-file|-f|/file");
        } else if (t.quoted || !t.text.starts_with("//")) {
            return t.whole;
        }
        args = t.rest;
    }
}

// One level of unwrapping of a trimmed line; empty when it is not a launcher it knows.
std::string_view unwrap(std::string_view line) {
    const Command cmd = SplitCommand(line);
    if (cmd.Program.empty() || isNamed(cmd.Program, "rundll32|rundll32.exe")) return {};
    // The arguments end the trimmed line.
    const std::string_view args = line.substr(line.size() - std::min(cmd.Args.size(), line.size()));
    if (args.starts_with(',')) return unicode::Trim(args.substr(1));
    if (isNamed(cmd.Program, "cmd|cmd.exe|%comspec%")) return cmdCommand(args);
    if (isNamed(cmd.Program, "wscript|wscript.exe|cscript|cscript.exe|mshta|mshta.exe")) return scriptOf(args, false);
    if (isNamed(cmd.Program, "powershell|powershell.exe|pwsh|pwsh.exe")) return scriptOf(args, true);
    return {};
}

}  // namespace

std::string StartedCommand(std::string_view line) {
    line = unicode::Trim(line);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const std::string_view inner = unicode::Trim(unwrap(line));
        if (inner.empty()) break;
        line = inner;
    }
    return std::string(line);
}

}  // namespace vadrelo::parse
