#include "parse/command.hpp"

#include <array>
#include <cstdint>

#include "base/ascii.hpp"
#include "base/unique_list.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::parse {
namespace {

constexpr std::array<std::string_view, 13> kProgramExts = {
    ".exe", ".com", ".bat", ".cmd", ".scr", ".dll", ".msi", ".vbs", ".js", ".ps1", ".lnk", ".cpl", ".sys",
};

constexpr size_t kMaxPrefixCandidates = 12;
constexpr size_t kMaxCandidates = 24;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at the first space or tab; no blank leaves the whole line as the program.
Command splitAtBlank(std::string_view line) {
    size_t i = line.find_first_of(" \t");
    if (i == std::string_view::npos) return {std::string(line), {}};
    return {std::string(line.substr(0, i)), std::string(unicode::Trim(line.substr(i + 1)))};
}

// End of the program when the line names a path with blanks: the earliest end of a
// program extension that closes the line or is followed by a blank or comma.
size_t extensionEnd(std::string_view lowered) {
    size_t best = std::string_view::npos;
    for (std::string_view ext : kProgramExts) {
        for (size_t at = lowered.find(ext); at != std::string_view::npos; at = lowered.find(ext, at + 1)) {
            size_t end = at + ext.size();
            if (end >= best) break;
            if (end == lowered.size() || isBlank(lowered[end]) || lowered[end] == ',') {
                best = end;
                break;
            }
        }
    }
    return best;
}

// Distinct, trimmed, non-empty strings in the order first offered.
class candidateList {
public:
    void add(std::string_view s) {
        s = unicode::Trim(s);
        if (!s.empty()) items_.Add(std::string(s), std::string(s));
    }
    size_t size() const { return items_.size(); }
    const std::string& operator[](size_t i) const { return items_.Items()[i]; }
    std::vector<std::string> take() { return items_.Take(); }

private:
    base::UniqueList<std::string> items_;
};

}  // namespace

bool hasProgramExt(std::string_view s) {
    for (std::string_view ext : kProgramExts) {
        if (s.size() >= ext.size() && base::ascii::StartsWithFold(s.substr(s.size() - ext.size()), ext)) {
            return true;
        }
    }
    return false;
}

Command SplitCommand(std::string_view line) {
    line = unicode::Trim(line);
    if (line.empty()) return {};

    if (line.front() == '"') {
        std::string_view rest = line.substr(1);
        size_t close = rest.find('"');
        if (close == std::string_view::npos) return {std::string(rest), {}};
        return {std::string(rest.substr(0, close)), std::string(unicode::Trim(rest.substr(close + 1)))};
    }

    size_t blank = line.find_first_of(" \t");
    if (blank != std::string_view::npos) {
        std::string_view token = line.substr(0, blank);
        bool bareName = token.find_first_of("\\/:") == std::string_view::npos;
        if (bareName || hasProgramExt(token)) {
            return {std::string(token), std::string(unicode::Trim(line.substr(blank + 1)))};
        }
    }

    // ASCII-only lower-casing keeps byte positions valid in the original line.
    size_t end = extensionEnd(base::ascii::Lower(line));
    if (end == std::string_view::npos) return splitAtBlank(line);
    return {std::string(line.substr(0, end)), std::string(unicode::Trim(line.substr(end)))};
}

std::vector<std::string> ExeCandidates(std::string_view line) {
    line = unicode::Trim(line);
    if (line.empty()) return {};

    candidateList list;
    list.add(SplitCommand(line).Program);

    if (line.front() != '"') {
        // The prefix before each space, trimmed. Consecutive spaces give the same trimmed
        // prefix, so only a prefix that ends later than the last one is considered; this
        // keeps the scan linear for long runs of blanks.
        size_t lastEnd = 0;     // end of the last prefix offered to the list
        size_t contentEnd = 0;  // end of the text before the current position, blanks excluded
        for (size_t i = 0; i < line.size() && list.size() < kMaxPrefixCandidates; ++i) {
            if (line[i] == ' ') {
                if (contentEnd > lastEnd) {
                    list.add(line.substr(0, contentEnd));
                    lastEnd = contentEnd;
                }
            } else if (const unicode::Rune r = unicode::Decode(line, i); unicode::IsSpace(r.value)) {
                i += r.width - 1;
            } else {
                contentEnd = i + 1;
            }
        }
        list.add(line);
    }

    size_t present = list.size();
    for (size_t i = 0; i < present && list.size() < kMaxCandidates; ++i) {
        if (!hasProgramExt(list[i])) list.add(list[i] + ".exe");
    }
    return list.take();
}

std::string BaseName(std::string_view path) {
    size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos) return std::string(path);
    return std::string(path.substr(sep + 1));
}

std::string RundllTarget(std::string_view line) {
    std::string args;
    Command cmd = SplitCommand(line);
    std::string base = base::ascii::Lower(BaseName(cmd.Program));
    if (base == "rundll32.exe" || base == "rundll32") {
        args = std::move(cmd.Args);
    } else {
        std::string_view t = unicode::Trim(line);
        size_t blank = t.find_first_of(" \t");
        if (blank == std::string_view::npos) return {};
        if (base::ascii::Lower(BaseName(t.substr(0, blank))) != "rundll32") return {};
        args = std::string(t.substr(blank + 1));
    }

    std::string_view a = unicode::Trim(args);
    if (a.empty()) return {};
    if (a.front() == '"') {
        size_t close = a.find('"', 1);
        if (close == std::string_view::npos) return {};
        return std::string(a.substr(1, close - 1));
    }
    size_t comma = a.find(',');
    if (comma != std::string_view::npos) return std::string(unicode::Trim(a.substr(0, comma)));
    return SplitCommand(a).Program;
}

std::string NormalizeNTPath(std::string_view path, std::string_view windir) {
    path = unicode::Trim(path);
    if (path.size() > 3 && path.substr(0, 4) == "\\??\\") path.remove_prefix(4);
    if (path.size() > 11 && base::ascii::StartsWithFold(path, "\\systemroot\\")) {
        return std::string(windir) + std::string(path.substr(11));
    }
    if (path.size() > 8 &&
        (base::ascii::StartsWithFold(path, "system32\\") || base::ascii::StartsWithFold(path, "syswow64\\"))) {
        return std::string(windir) + "\\" + std::string(path);
    }
    return std::string(path);
}

std::string TrimQuotes(std::string_view s) {
    s = unicode::Trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

}  // namespace vadrelo::parse
