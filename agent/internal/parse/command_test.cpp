/*
 * Exercises the command-line and path helpers in two ways. Tables pin exact results for ordinary
 * and edge-case lines, while two further tests feed very long and random lines to the parsers and
 * check just limits that hold for any input, such as result length, candidate count and
 * distinctness. The expected candidate lists depend on how SplitCommand cuts the same line,
 * because its program part is offered first, so a change there moves both tables.
 */
#include "parse/command.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vadrelo::parse {
namespace {

struct splitCase {
    std::string line, program, args;
};

TEST(SplitCommand, Table) {
    // With a leading quote the program runs to the next quote, or to the end of the line when
    // there is none. Without one, a first token that has no separator or colon, or that ends in a
    // program extension, is the program. Otherwise the earliest extension end decides, and when
    // that fails too the line is cut at its first blank, which is why "C:\Program Files\App\app
    // /s" yields "C:\Program".
    const std::vector<splitCase> cases = {
        {"", "", ""},
        {" \t \r\n ", "", ""},
        {"\"C:\\Program Files\\App\\app.exe\" /min", "C:\\Program Files\\App\\app.exe", "/min"},
        {"\"C:\\a b\\x.exe\"-s  ", "C:\\a b\\x.exe", "-s"},
        {"\"C:\\a b\\x.exe", "C:\\a b\\x.exe", ""},
        {"\"", "", ""},
        {"\"\"", "", ""},
        {"notepad.exe file.txt", "notepad.exe", "file.txt"},
        {"ctfmon  /x", "ctfmon", "/x"},
        {"C:\\Tools\\x.exe\t-a -b", "C:\\Tools\\x.exe", "-a -b"},
        {"C:\\Program Files\\App Dir\\app.exe /s", "C:\\Program Files\\App Dir\\app.exe", "/s"},
        {"C:\\Program Files\\App\\APP.EXE", "C:\\Program Files\\App\\APP.EXE", ""},
        {"C:\\Program Files\\x.dll,Entry", "C:\\Program Files\\x.dll", ",Entry"},
        // The earliest extension end wins over the order of the extension list.
        {"C:\\My Files\\run.bat C:\\b.exe", "C:\\My Files\\run.bat", "C:\\b.exe"},
        // ".exe" followed by a letter is not an end.
        {"C:\\My Dir\\a.exec\\b.exe x", "C:\\My Dir\\a.exec\\b.exe", "x"},
        {"C:\\Program Files\\App\\app /s", "C:\\Program", "Files\\App\\app /s"},
        {"C:\\NoBlanks\\app", "C:\\NoBlanks\\app", ""},
        {"\xc2\xa0notepad\xc2\xa0", "notepad", ""},
        {"C:\\Pro gram\\\xff\xfe.exe -x", "C:\\Pro gram\\\xff\xfe.exe", "-x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line: " + c.line);
        Command got = SplitCommand(c.line);
        EXPECT_EQ(got.Program, c.program);
        EXPECT_EQ(got.Args, c.args);
    }
}

TEST(ExeCandidates, Table) {
    using list = std::vector<std::string>;
    struct tc {
        std::string line;
        list want;
    };
    // The order matters as much as the content: the split program, then the growing prefixes, then
    // the whole line, then ".exe" variants of those without a program extension. In the last row
    // the three spaces give a single prefix, "notepad.exe", which is already listed and so is
    // dropped. A quoted line offers no prefixes at all.
    const std::vector<tc> cases = {
        {"", {}},
        {"   ", {}},
        {"\"C:\\a b\\x.exe\" -s", {"C:\\a b\\x.exe"}},
        {"\"C:\\a b\\x\" -s", {"C:\\a b\\x", "C:\\a b\\x.exe"}},
        {"C:\\Program Files\\App\\app /s",
         {"C:\\Program", "C:\\Program Files\\App\\app", "C:\\Program Files\\App\\app /s", "C:\\Program.exe",
          "C:\\Program Files\\App\\app.exe", "C:\\Program Files\\App\\app /s.exe"}},
        {"notepad.exe   a", {"notepad.exe", "notepad.exe   a", "notepad.exe   a.exe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line: " + c.line);
        EXPECT_EQ(ExeCandidates(c.line), c.want);
    }
}

TEST(ExeCandidates, Bounds) {
    std::string line = "C:\\x";
    for (int i = 0; i < 40; ++i) line += " w" + std::to_string(i);
    auto got = ExeCandidates(line);
    // Twelve prefixes, the whole line, then ".exe" variants up to 24 entries.
    ASSERT_EQ(got.size(), 24u);
    // Entry 0 is the bare path and entry i ends in w(i - 1), so entry 11 ends in w10. The 13
    // entries up to the whole line leave room for 11 variants, so the last two of them get none.
    EXPECT_EQ(got[11], "C:\\x w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10");
    EXPECT_EQ(got[12], line);
    EXPECT_EQ(got[13], "C:\\x.exe");
}

TEST(CommandLines, HostileInputsStayLinear) {
    // Each line is 64 KiB or more; quadratic scans would take minutes here.
    const size_t n = 64 * 1024;
    // Each shape strains a different scan: trimming, the search for a closing quote, the prefix
    // loop over blanks, or the search for an extension end.
    const std::vector<std::string> lines = {
        std::string(n, ' '),
        std::string(n, '"'),
        "\"" + std::string(n, 'a'),
        "a" + std::string(n, ' ') + "b",
        std::string(n, 'x') + " " + std::string(n, ' '),
        [&] {
            // Every ".exe" but the last is followed by a dot, so the search has to reject them one
            // after another up to the end of the line.
            std::string s;
            while (s.size() < n) s += ".exe";
            return s;
        }(),
        [&] {
            // The letter after each ".exe" rules it out as an end, and the first token contains a
            // colon but has no program extension, so the early split is not taken either.
            std::string s = "C:\\";
            while (s.size() < n) s += "a.exex ";
            return s;
        }(),
        [&] {
            std::string s = "C:\\";
            while (s.size() < n) s += "\\ \t";
            return s;
        }(),
        [&] {
            // U+3000, a space of three bytes, alternates with an ASCII one, so trimming has to
            // decode characters and cannot look at single bytes.
            std::string s;
            while (s.size() < n) s += "\xe3\x80\x80 ";
            return s;
        }(),
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line #" + std::to_string(i));
        // No duration is asserted; a scan that grows faster than the line shows up as a run that
        // takes far too long.
        for (int rep = 0; rep < 20; ++rep) {
            Command c = SplitCommand(lines[i]);
            EXPECT_LE(c.Program.size() + c.Args.size(), lines[i].size());
            auto cands = ExeCandidates(lines[i]);
            EXPECT_LE(cands.size(), 24u);
            RundllTarget(lines[i]);
        }
    }
}

// Random lines over the characters the parsers look at: results stay within their bounds.
TEST(CommandLines, RandomLinesKeepInvariants) {
    const std::vector<std::string> pieces = {
        "\"",       " ", "\t", "\\",           "/",        ":",    ",",     ".",  "exe", ".EXE", ".dll",
        "rundll32", "a", "C:", "\xe3\x80\x80", "\xc2\xa0", "\xff", "\??\\", "~1", "\r\n"};
    // The fixed seed makes each run produce the same lines, so a failure can be repeated.
    std::mt19937 rng(20261231);
    for (int n = 0; n < 3000; ++n) {
        std::string line;
        // Zero to 39 pieces, so empty lines occur too.
        int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) line += pieces[rng() % pieces.size()];
        SCOPED_TRACE("line: " + line);
        Command c = SplitCommand(line);
        // Splitting drops quotes and blanks but adds nothing, so both parts together cannot
        // outgrow the line.
        EXPECT_LE(c.Program.size() + c.Args.size(), line.size());
        auto cands = ExeCandidates(line);
        EXPECT_LE(cands.size(), 24u);
        for (size_t i = 0; i < cands.size(); ++i) {
            EXPECT_FALSE(cands[i].empty());
            for (size_t j = 0; j < i; ++j) EXPECT_NE(cands[i], cands[j]);
        }
        EXPECT_LE(RundllTarget(line).size(), line.size());
        // The largest growth comes from a path starting with "system32\": ten characters of windir
        // plus one backslash make 11. Replacing "\SystemRoot" shortens the path by one instead.
        EXPECT_LE(NormalizeNTPath(line, "C:\\Windows").size(), line.size() + 11);
        EXPECT_LE(TrimQuotes(line).size(), line.size());
    }
}

TEST(HasProgramExt, Table) {
    // The dot is part of the extension, so "exe" fails while a bare ".js" passes. Nothing is
    // trimmed here, hence the failure with a trailing space.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a.exe", true},   {"A.EXE", true},   {"x.Ps1", true}, {"x.sys", true}, {".js", true},
        {"x.exe ", false}, {"x.exe2", false}, {"exe", false},  {"", false},     {"x.txt", false},
    };
    for (const auto& [s, want] : cases) {
        SCOPED_TRACE(s);
        EXPECT_EQ(hasProgramExt(s), want);
    }
}

TEST(BaseName, Table) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notepad.exe", "notepad.exe"},
        {"C:\\Windows\\notepad.exe", "notepad.exe"},
        {"C:/Users/jan", "jan"},
        {"C:\\Users\\", ""},
        {"a/b\\c", "c"},
        {"", ""},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(BaseName(in), want);
    }
}

TEST(RundllTarget, Table) {
    // In the "C:\Windows\rundll32 C:\x\y.dll,Entry" row SplitCommand takes everything up to ".dll"
    // as the program, whose base name is "y.dll". The target is found only because the first token
    // is then checked by itself. Unlike in SplitCommand, an unterminated quote gives an empty
    // result.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"rundll32.exe shell32.dll,Control_RunDLL", "shell32.dll"},
        {"RUNDLL32 shell32.dll,Control_RunDLL", "shell32.dll"},
        {"C:\\Windows\\system32\\rundll32.exe \"C:\\Program Files\\x\\y.dll\",Start", "C:\\Program Files\\x\\y.dll"},
        {"\"C:\\Windows\\System32\\rundll32.exe\" C:\\x\\y.dll , Entry", "C:\\x\\y.dll"},
        {"C:\\Windows\\rundll32 C:\\x\\y.dll,Entry", "C:\\x\\y.dll"},
        {"rundll32.exe C:\\x\\lib.dll", "C:\\x\\lib.dll"},
        {"rundll32.exe \"C:\\unterminated.dll", ""},
        {"rundll32.exe", ""},
        {"rundll32.exe    ", ""},
        {"notepad.exe shell32.dll,Entry", ""},
        {"", ""},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(RundllTarget(in), want);
    }
}

TEST(NormalizeNTPath, Table) {
    const std::string win = "C:\\Windows";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\\??\\C:\\Drivers\\x.sys", "C:\\Drivers\\x.sys"},
        {"\\SystemRoot\\System32\\drivers\\x.sys", "C:\\Windows\\System32\\drivers\\x.sys"},
        {"\\SYSTEMROOT\\Sys\\A.sys", "C:\\Windows\\Sys\\A.sys"},
        {"System32\\x.exe", "C:\\Windows\\System32\\x.exe"},
        {"syswow64\\Drv.SYS", "C:\\Windows\\syswow64\\Drv.SYS"},
        {"\\??\\", ""},
        {"\\??", "\\??"},
        {"\\SystemRoot\\", "C:\\Windows\\"},
        {"\\SystemRoot", "\\SystemRoot"},
        {"system32", "system32"},
        {"  C:\\x.sys  ", "C:\\x.sys"},
        {"\\??\\system32\\x.sys", "C:\\Windows\\system32\\x.sys"},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(NormalizeNTPath(in, win), want);
    }
}

TEST(TrimQuotes, Table) {
    // Trimming happens before the quotes are removed and not again afterwards, so blanks inside
    // them survive. A lone quote is too short to be a pair and stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"", "\""},         {"\"\"", ""},         {"  \"C:\\a b\"  ", "C:\\a b"}, {"\" x \"", " x "},
        {"\"a\"b\"", "a\"b"}, {"\"open", "\"open"}, {" plain ", "plain"},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(TrimQuotes(in), want);
    }
}

}  // namespace
}  // namespace vadrelo::parse
