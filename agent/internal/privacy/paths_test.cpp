// The path passes against a plain reading of the rules, on generated texts.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "parse/unicode.hpp"
#include "privacy/scrub.hpp"

namespace vadrelo::privacy {
namespace {

using parse::unicode::Decode;
using parse::unicode::FoldEq;

bool sep(char c) { return c == '\\' || c == '/'; }

// End of pattern (normalised, "\" standing for a separator run) at text[pos], or npos.
std::size_t plainMatch(const std::string& pat, const std::string& text, std::size_t pos) {
    for (std::size_t k = 0; k < pat.size();) {
        if (pat[k] == '\\') {
            if (pos >= text.size() || !sep(text[pos])) return std::string::npos;
            while (pos < text.size() && sep(text[pos])) ++pos;
            while (k < pat.size() && pat[k] == '\\') ++k;
            continue;
        }
        if (pos >= text.size()) return std::string::npos;
        const auto p = Decode(pat, k), t = Decode(text, pos);
        // "\\pc\C$\" is the drive C:.
        const bool share = p.value == ':' && t.value == '$' && pos >= 2 && sep(text[pos - 2]) &&
                           ((text[pos - 1] | 0x20) >= 'a' && (text[pos - 1] | 0x20) <= 'z');
        if (!FoldEq(p.value, t.value) && !share) return std::string::npos;
        // Each offset advances by its own width, as a matched pair may differ in length: the
        // Kelvin sign takes three bytes in the text against one for the "K" of the pattern.
        k += p.width;
        pos += t.width;
    }
    return pos;
}

bool special(std::string name) {
    const std::string low = parse::unicode::Lower(parse::unicode::Trim(name));
    for (const char* s : {"public", "default", "default user", "all users", "defaultuser0", "default.migrated",
                          "localservice", "networkservice", "defaultapppool"})
        if (low == s) return true;
    return false;
}

// Where a profile name ends, and what may follow a profile folder (the ASCII ones).
bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }
// Space, comma and apostrophe are missing here because a profile name may hold them; plainBases
// deals with them by position.
bool nameEnd(char c) { return control(c) || std::string_view("\\/;\"<>|:*?").find(c) != std::string_view::npos; }
// Bytes from 0x80 up do not count. That is enough here, as the generated pieces hold no white
// space or control outside ASCII.
bool folderEnd(char c) {
    return control(c) || std::string_view("\\/ \"',;)]}<>|:*.!?").find(c) != std::string_view::npos;
}

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// %NAME% as a whole: letters, digits and underscores between two percent signs.
bool placeholder(const std::string& name) {
    if (name.size() < 3 || name.front() != '%' || name.back() != '%') return false;
    for (std::size_t i = 1; i + 1 < name.size(); ++i)
        if (!letter(name[i]) && !(name[i] >= '0' && name[i] <= '9') && name[i] != '_') return false;
    return true;
}

// Tries the built-in roots and then the bases at each position, and replaces parent and name
// together. What went to out is not looked at again within the pass.
std::string plainBases(const std::string& text, const std::vector<std::string>& bases) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = std::string::npos;
        // A root needs a lone ASCII letter before its colon: in "xC:\Users\jan" the "C" follows a
        // letter, so no root matches.
        if (letter(text[i]) && (i == 0 || !letter(text[i - 1])))
            for (const char* root : {":\\users\\", ":\\documents and settings\\", ":\\docume~1\\"})
                if (end == std::string::npos) end = plainMatch(root, text, i + 1);
        for (const std::string& b : bases)
            if (end == std::string::npos) end = plainMatch(b + "\\", text, i);
        if (end != std::string::npos) {
            std::size_t stop = end;
            while (stop < text.size() && !nameEnd(text[stop])) ++stop;
            // An apostrophe ends the name only when no other end follows, so "C:\Users\x'y\z" has
            // the name "x'y". In "C:\Users\jan, D:\x" end is 9 and the scan stops at the colon at
            // 15; stop steps back over the "D" to 14, then over space and comma to 12, which
            // leaves "jan" and keeps the next drive for its own match.
            if (stop == text.size()) {
                stop = std::min(text.find('\'', end), text.size());
            } else if (text[stop] == ':' && stop >= end + 2 && letter(text[stop - 1]) && !letter(text[stop - 2])) {
                // The drive of a next path.
                --stop;
                while (stop > end && (text[stop - 1] == ' ' || text[stop - 1] == ',')) --stop;
            }
            const std::string name = text.substr(end, stop - end);
            // A name that is left alone costs one byte of progress, not the whole match, so a
            // parent that starts further in is still tried.
            if (!name.empty() && !placeholder(name) && !special(name)) {
                out += "%USERPROFILE%";
                i = stop;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// dir must not be empty: such a pattern matches without taking a byte, and i would not move. With
// "C:\Users\jan" the text "C:\Users\janet" stays, as the "e" behind the match ends no folder.
std::string plainDir(const std::string& text, const std::string& dir) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = plainMatch(dir, text, i);
        if (end != std::string::npos && (end == text.size() || folderEnd(text[end]))) {
            out += "%USERPROFILE%";
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

TEST(PathsTest, AgreeWithPlainReading) {
    struct Scenario {
        Config config;
        std::vector<std::string> bases, dirs;  // as New must accept them, longest first
    };
    std::vector<Scenario> scenarios(3);
    scenarios[0].config.ProfileDirs = {"C:\\Users\\jan", "E:\\Data\\jan", "E:\\Data\\JAN~1"};
    scenarios[0].config.ProfileBases = {"C:\\Users", "D:\\Profily"};
    scenarios[0].bases = {"D:\\Profily", "C:\\Users"};
    scenarios[0].dirs = {"E:\\Data\\JAN~1", "C:\\Users\\jan", "E:\\Data\\jan"};
    // Folders that do not start with a drive letter and colon.
    scenarios[1].config.ProfileDirs = {"\\\\srv\\home\\jan", "C:\\Data\\%x%\\jan"};
    // With these parents the base set is not tied to a colon, so every position is a candidate.
    // The base scan decides neither folder, one for its form and the other for its "%", so both
    // always get their own pass.
    scenarios[1].config.ProfileBases = {"\\\\srv\\home", "profily\\x"};
    scenarios[1].bases = {"\\\\srv\\home", "profily\\x"};
    scenarios[1].dirs = {"C:\\Data\\%x%\\jan", "\\\\srv\\home\\jan"};
    // A drive letter whose capital has a look-alike (the Kelvin sign folds to k).
    scenarios[2].config.ProfileDirs = {"K:\\Konta\\jan"};
    scenarios[2].config.ProfileBases = {"K:\\Konta"};
    scenarios[2].bases = {"K:\\Konta"};
    scenarios[2].dirs = {"K:\\Konta\\jan"};

    const std::vector<std::string> pieces = {
        "C:", "c:", "D:", "E:", "K:", "\u212A:", "x", "\\", "/", "//", "Users", "USERS", "users",
        "Documents and Settings", "DOCUME~1", "Profily", "Data", "JAN~1", "jan", "Jan", "Public", " ", "\"", "'", ",",
        ";", "%", "%x%", "srv", "home", "profily", "Konta", "é", "\xc3", "Default User", ":", "%USERNAME%", "%a_1%",
        "%a-b%", "$", "C$", "k$", "\\\\pc\\C$\\", "//pc/e$/", "\\x$\\",
        // Whole parents, so that full profile paths come up often.
        "C:\\Users\\", "d:/profily/", "E:\\Data\\", "\\\\srv\\home\\", "K:\\Konta\\", "\u212A:/konta/",
        "C:\\Data\\%x%\\", "profily\\x\\", "x:\\docume~1\\", "\\\\pc\\c$\\Users\\", "//pc/E$/Data/",
        "\\\\pc\\K$\\Konta\\",
        // What may end a folder or a profile name.
        ")", ".", "|", "*", "<", "?", "\t", "\x01", "!", "]", "-", std::string(1, '\0')};
    // The fixed seed, and remainders in place of a library distribution, whose results may differ
    // between standard libraries, give the same texts on each run.
    std::mt19937 rng(11);
    // Without a failure total reaches 3 * 4000 = 12000, so more than 2400 texts have to change.
    int changed = 0, total = 0;
    for (const Scenario& sc : scenarios) {
        const Scrubber s = New(sc.config);
        // Order counts too, since the reference tries bases and applies folders in the order
        // listed.
        ASSERT_EQ(s.bases(), sc.bases);
        ASSERT_EQ(s.dirs(), sc.dirs);
        for (int n = 0; n < 4000; ++n) {
            std::string in;
            const int len = int(rng() % 14);
            for (int k = 0; k < len; ++k) in += pieces[rng() % pieces.size()];
            std::string want = in;
            // Every pattern holds a separator, so a text without one cannot match.
            if (want.find_first_of("\\/") != std::string::npos) {
                want = plainBases(want, sc.bases);
                for (const std::string& d : sc.dirs) want = plainDir(want, d);
            }
            SCOPED_TRACE(in);
            ASSERT_EQ(s.PathsOnly(in), want);
            changed += want != in;
            ++total;
        }
    }
    // The generated texts hit the passes often enough to mean something.
    EXPECT_GT(changed, total / 5);
}

}  // namespace
}  // namespace vadrelo::privacy
