// Ways personal text could get past the scrubber: split by bytes the cleaning drops, cut
// short by an unexpected end, hidden in a list, on a network share, or spelt decomposed.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "model/diagnostics.hpp"
#include "model/sanitize.hpp"
#include "parse/compose.hpp"
#include "parse/invisible.hpp"
#include "parse/unicode.hpp"
#include "privacy/scrub.hpp"
#include "privacy/scrub_cases_test.hpp"

namespace vadrelo::privacy {
namespace {

Config novakConfig() {
    Config c;
    c.ProfileDirs = {"E:\\Data\\jnovak", "C:\\Daten\\Jan Novak Longname", "\\\\srv\\profiles\\jan",
                     "D:\\Konta\\jnov\u00e1k"};
    c.ProfileBases = {"\\\\srv\\home"};
    // One name configured decomposed, as some tools store it.
    c.UserNames = {"jnov\u00e1k", "Petr Dvor\u030ca\u0301k"};
    c.ComputerName = "NOVAKPC";
    return c;
}

using testutil::Case;
using testutil::runCases;

// Through Apply, as the finishing step runs it, so the cleaning before the scrub counts.
TEST(LeakTest, DocumentTexts) {
    const std::vector<Case> cases = {
        // Bytes that the cleaning drops must not split a name.
        {"jno\x01v\u00e1k", "%USERNAME%", "jnov\u00e1k"},
        {"NOVAK\x7fPC", "%COMPUTERNAME%", "NOVAKPC"},
        {"NOVAK\xffPC", "%COMPUTERNAME%", "NOVAKPC"},
        {"C:\\Us\x01"
         "ers\\jnovak\\x",
         "%USERPROFILE%\\x", "%USERPROFILE%\\x"},
        {"S-1-5-21-1\x01"
         "1-2-3-4",
         "S-1-5-21-*", "S-1-5-21-*"},
        // White space, controls and closing punctuation end a profile folder.
        {"E:\\Data\\jnovak\r\n", "%USERPROFILE%", "%USERPROFILE%"},
        {"run E:\\Data\\jnovak\tnext", "run %USERPROFILE% next", "run %USERPROFILE% next"},
        {"(E:\\Data\\jnovak)", "(%USERPROFILE%)", "(%USERPROFILE%)"},
        {"K C:\\Daten\\Jan Novak Longname.", "K %USERPROFILE%.", "K %USERPROFILE%."},
        // Every profile of a list, each name ending where no file name goes on.
        {"C:\\Users\\jan;C:\\Users\\petr\\bin", "%USERPROFILE%;%USERPROFILE%\\bin", "%USERPROFILE%;%USERPROFILE%\\bin"},
        // Network profile folders, configured or under a configured parent.
        {"\\\\srv\\profiles\\jan\\x", "%USERPROFILE%\\x", "%USERPROFILE%\\x"},
        {"//SRV/home/eva/x", "%USERPROFILE%/x", "%USERPROFILE%/x"},
        // Decomposed accents in the text, in the configuration, or both.
        {"jnova\u0301k", "%USERNAME%", "jnova\u0301k"},
        {"D:\\Konta\\jnova\u0301k\\x", "%USERPROFILE%\\x", "%USERPROFILE%\\x"},
        {"by Petr Dvo\u0159\u00e1k", "by %USERNAME%", "by Petr Dvo\u0159\u00e1k"},
        {"DVO\u0158A\u0301K", "%USERNAME%", "DVO\u0158A\u0301K"},
    };
    const Scrubber s = New(novakConfig());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        model::Diagnostics doc;
        doc.System.Computer.Model = c.in;
        doc.Errors.push_back({"agent", c.in});
        s.Apply(&doc);
        model::Sanitize(doc);
        EXPECT_EQ(doc.Errors[0].Message, c.text);
        EXPECT_EQ(doc.System.Computer.Model, c.paths);
    }
}

// A profile under a custom parent with accents in both, as the names would come from the
// machine: the long and the 8.3 forms of folder and parent.
Config zdendaConfig() {
    Config c;
    c.ProfileDirs = {"C:\\Data\\Lid\u00e9\\\u0147oubr\u010d", "C:\\Data\\LID~1\\_OUB~1G1"};
    c.ProfileBases = {"C:\\Data\\Lid\u00e9", "C:\\Data\\LID~1"};
    c.UserNames = {"\u0147oubr\u010d", "Zden\u011bk Ka\u0161par"};
    c.ComputerName = "ZDENDA-NB";
    return c;
}

// Percent-encoded, split by invisible characters, short, behind an administrative share.
TEST(LeakTest, EncodedInvisibleShortAndSharedForms) {
    const std::vector<Case> cases = {
        // File URLs and query strings, encoded in either case, whole or in part; the rest of
        // the text keeps its spelling.
        {"/a file:///C:/Data/Lid%C3%A9/%C5%87oubr%C4%8D/p%20ac.pac", "/a file:///%USERPROFILE%/p%20ac.pac",
         "/a file:///%USERPROFILE%/p%20ac.pac"},
        {"file:///c:/data/lid%c3%a9/%c5%87oubr%c4%8d", "file:///%USERPROFILE%", "file:///%USERPROFILE%"},
        {"file:///C:/Data/Lid\u00e9/%C5%87oubr%C4%8D/x", "file:///%USERPROFILE%/x", "file:///%USERPROFILE%/x"},
        {"?log=C%3A%5CData%5CLID~1%5C_OUB~1G1%5Cx.log&v=2", "?log=%USERPROFILE%%5Cx.log&v=2",
         "?log=%USERPROFILE%%5Cx.log&v=2"},
        {"file:///C:/Users/%C5%A0%C3%A1rka/Documents/a.html", "file:///%USERPROFILE%/Documents/a.html",
         "file:///%USERPROFILE%/Documents/a.html"},
        {"\u010cesk\u00e1 %C5%87oubr%C4%8D s.r.o.", "\u010cesk\u00e1 %USERNAME% s.r.o.",
         "\u010cesk\u00e1 %C5%87oubr%C4%8D s.r.o."},
        {"Zden%C4%9Bk%20Ka%C5%A1par, Petr%20Ka%C5%A1par", "%USERNAME%, Petr%20%USERNAME%",
         "Zden%C4%9Bk%20Ka%C5%A1par, Petr%20Ka%C5%A1par"},
        {"%5C%5CZDENDA-NB%5Cshare", "%5C%5C%COMPUTERNAME%%5Cshare", "%5C%5CZDENDA-NB%5Cshare"},
        // Encoded invisible characters split nothing either; decomposed forms come out composed.
        {"%C5%87ou%E2%80%8Bbr%C4%8D", "%USERNAME%", "%C5%87ou%E2%80%8Bbr%C4%8D"},
        {"N%CC%8Coubrc%CC%8C!", "%USERNAME%!", "N%CC%8Coubrc%CC%8C!"},
        // Not a name: a longer word, a bad sequence, a lone percent sign.
        {"%C5%87oubr%C4%8Dov%C3%A1 %C5%87oubr%C4 100%", "%C5%87oubr%C4%8Dov%C3%A1 %C5%87oubr%C4 100%",
         "%C5%87oubr%C4%8Dov%C3%A1 %C5%87oubr%C4 100%"},
        // Invisible characters are gone before the names are looked for.
        {"\u0147ou\u200bbr\u010d", "%USERNAME%", "\u0147oubr\u010d"},
        {"\u0147ou\u00adbr\u010d", "%USERNAME%", "\u0147oubr\u010d"},
        {"ZDENDA\u200b-NB", "%COMPUTERNAME%", "ZDENDA-NB"},
        {"\u202e\u0147oubr\u2066\u010d\u2069 \U000e0041ZDENDA-NB\u180e", "%USERNAME% %COMPUTERNAME%",
         "\u0147oubr\u010d ZDENDA-NB"},
        {"C:\\Data\\Lid\u00e9\\\u0147ou\u2060br\u010d\\x", "%USERPROFILE%\\x", "%USERPROFILE%\\x"},
        // The short name of the profile folder on its own.
        {"_OUB~1G1", "%USERNAME%", "_OUB~1G1"},
        {"log _oub~1g1.txt", "log %USERNAME%.txt", "log _oub~1g1.txt"},
        // An administrative share is its drive; the computer name follows the section's rule.
        {"\\\\ZDENDA-NB\\C$\\Data\\Lid\u00e9\\\u0147oubr\u010d\\x", "\\\\%COMPUTERNAME%\\%USERPROFILE%\\x",
         "\\\\ZDENDA-NB\\%USERPROFILE%\\x"},
        {"//zdenda-nb/c$/data/lid\u00e9/eva/x", "//%COMPUTERNAME%/%USERPROFILE%/x", "//zdenda-nb/%USERPROFILE%/x"},
        {"\\\\ZDENDA-NB\\C$\\Users\\\u0161\u00e1rka", "\\\\%COMPUTERNAME%\\%USERPROFILE%",
         "\\\\ZDENDA-NB\\%USERPROFILE%"},
    };
    const Scrubber s = New(zdendaConfig());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        model::Diagnostics doc;
        doc.System.Computer.Model = c.in;
        doc.Errors.push_back({"agent", c.in});
        s.Apply(&doc);
        model::Sanitize(doc);
        EXPECT_EQ(doc.Errors[0].Message, c.text);
        EXPECT_EQ(doc.System.Computer.Model, c.paths);
    }
}

// The string operations on their own, where nothing is cleaned first.
TEST(LeakTest, FolderAndNameEnds) {
    const std::vector<Case> cases = {
        {"E:\\Data\\jnovak\r\n", "%USERPROFILE%\r\n", "%USERPROFILE%\r\n"},
        {"[E:\\Data\\jnovak] {E:\\Data\\jnovak} <E:\\Data\\jnovak>", "[%USERPROFILE%] {%USERPROFILE%} <%USERPROFILE%>",
         "[%USERPROFILE%] {%USERPROFILE%} <%USERPROFILE%>"},
        {"E:\\Data\\jnovak|x E:\\Data\\jnovak:x E:\\Data\\jnovak!", "%USERPROFILE%|x %USERPROFILE%:x %USERPROFILE%!",
         "%USERPROFILE%|x %USERPROFILE%:x %USERPROFILE%!"},
        {"E:\\Data\\jnovak? E:\\Data\\jnovak*", "%USERPROFILE%? %USERPROFILE%*", "%USERPROFILE%? %USERPROFILE%*"},
        {"E:\\Data\\jnovak.old", "%USERPROFILE%.old", "%USERPROFILE%.old"},
        {"E:\\Data\\jnovak\u00a0x E:\\Data\\jnovak\u0085x", "%USERPROFILE%\u00a0x %USERPROFILE%\u0085x",
         "%USERPROFILE%\u00a0x %USERPROFILE%\u0085x"},
        // A longer folder name is another folder.
        {"E:\\Data\\jnovakx E:\\Data\\jnovak-2 E:\\Data\\jnovak\u00e1",
         "E:\\Data\\jnovakx E:\\Data\\jnovak-2 E:\\Data\\jnovak\u00e1",
         "E:\\Data\\jnovakx E:\\Data\\jnovak-2 E:\\Data\\jnovak\u00e1"},
        // A profile name ends at a character no file name holds, or at a control byte.
        {"C:\\Users\\jan|C:\\Users\\eva\"x", "%USERPROFILE%|%USERPROFILE%\"x", "%USERPROFILE%|%USERPROFILE%\"x"},
        {"C:\\Users\\jan:s C:\\Users\\jan*x C:\\Users\\jan?", "%USERPROFILE%:s %USERPROFILE%*x %USERPROFILE%?",
         "%USERPROFILE%:s %USERPROFILE%*x %USERPROFILE%?"},
        {"C:\\Users\\jan<x>", "%USERPROFILE%<x>", "%USERPROFILE%<x>"},
        // The drive letter of a next path ends a name that nothing else ends.
        {"(C:\\Users\\jan), C:\\Users\\eva.", "(%USERPROFILE%, %USERPROFILE%", "(%USERPROFILE%, %USERPROFILE%"},
        {"C:\\Users\\jan a b D:\\Data\\jnovak-2", "%USERPROFILE% D:\\Data\\jnovak-2",
         "%USERPROFILE% D:\\Data\\jnovak-2"},
        {"C:\\Users\\jan run E:\\Data\\jnovak x", "%USERPROFILE% %USERPROFILE% x", "%USERPROFILE% %USERPROFILE% x"},
        {"C:\\Users\\jan 2C:\\x", "%USERPROFILE%C:\\x", "%USERPROFILE%C:\\x"},
        {"C:\\Users\\jan\x01"
         "x",
         "%USERPROFILE%\x01"
         "x",
         "%USERPROFILE%\x01"
         "x"},
        // An apostrophe may be part of a name; it ends one only where nothing else does.
        {"C:\\Users\\O'Brien\\x", "%USERPROFILE%\\x", "%USERPROFILE%\\x"},
        {"'C:\\Users\\jan' -x", "'%USERPROFILE%' -x", "'%USERPROFILE%' -x"},
        // Special profiles stay, also in lists.
        {"C:\\Users\\Public;C:\\Users\\jan", "C:\\Users\\Public;%USERPROFILE%", "C:\\Users\\Public;%USERPROFILE%"},
        // A network folder written with more separators, or in the long-path form.
        {"\\\\\\srv\\\\profiles\\jan", "%USERPROFILE%", "%USERPROFILE%"},
        {"\\\\?\\UNC\\srv\\profiles\\jan\\x", "\\\\?\\UNC%USERPROFILE%\\x", "\\\\?\\UNC%USERPROFILE%\\x"},
        {"\\\\srv\\profiles\\janek", "\\\\srv\\profiles\\janek", "\\\\srv\\profiles\\janek"},
    };
    runCases(New(novakConfig()), cases);
}

// A decomposed text with nothing personal in it is kept as it was, not composed.
TEST(LeakTest, DecomposedTextWithoutNamesUnchanged) {
    const Scrubber s = New(novakConfig());
    for (const std::string in : {"Nova\u0301kova\u0301", "jnova\u0301kx", "e\u0301\u0323 \u212b"}) {
        SCOPED_TRACE(in);
        EXPECT_EQ(s.Text(in), in);
    }
}

// Whether word occurs in text as a whole word, compared composed and lower-cased.
bool hasWord(std::string_view text, std::string_view word) {
    using namespace parse::unicode;
    const std::string t = Lower(Compose(text)), w = Lower(Compose(word));
    for (std::size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
        const bool before = at == 0 || !IsWordRune(DecodeLast(t, at).value);
        const bool after = at + w.size() == t.size() || !IsWordRune(Decode(t, at + w.size()).value);
        if (before && after) return true;
    }
    return false;
}

// What a reader sees in a text: runs of %XX decoded where they make whole characters,
// controls and invisible characters gone.
std::string readable(std::string_view text) {
    std::string bytes;
    std::vector<bool> escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto hex = [&](std::size_t k) {
            return k < text.size() && std::isxdigit(static_cast<unsigned char>(text[k]));
        };
        if (text[i] == '%' && hex(i + 1) && hex(i + 2)) {
            bytes += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            escaped.push_back(true);
            i += 2;
        } else {
            bytes += text[i];
            escaped.push_back(false);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const parse::unicode::Rune r = parse::unicode::Decode(bytes, i);
        bool whole = r.width > 1 || r.value != parse::unicode::RuneError;
        for (std::size_t k = i; k < i + r.width; ++k) whole = whole && escaped[k] == escaped[i];
        if (!whole) {
            if (escaped[i]) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(bytes[i]));
                out += hex;
            } else {
                out += bytes[i];
            }
            ++i;
            continue;
        }
        const char32_t c = r.value == '\t' || r.value == '\n' || r.value == '\r' ? U' ' : r.value;
        if (c >= 0x20 && c != 0x7F && !parse::unicode::IsInvisible(c)) out.append(bytes.substr(i, r.width));
        i += r.width;
    }
    return out;
}

// Names spelt every way, cut by bytes that the cleaning drops, in random company: what
// leaves the finishing steps never holds one as a word, also read decoded.
TEST(LeakTest, NoNameSurvivesCleaningAndScrubbing) {
    const std::vector<std::string> pieces = {
        "jnov\u00e1k", "JNOVA\u0301K", "jno", "v\u00e1k", "va\u0301k", "NOVAK", "PC", "novakpc", " ", ",", "(", ")",
        ".", "x", "\\", "/", ":", "C:\\Users\\", "E:\\Data\\", "\x01", "\x7f", "\t", "\r\n", "\xff", "\xc3", "\xcc\x81",
        "\u0301", "\u00a0", "%", "'", "\"",
        // Invisible characters, and percent-encoded pieces of names, paths and separators.
        "\u200b", "\u00ad", "\u2066", "\ufeff", "jnov%C3%A1k", "v%c3%a1k", "%C3%A1", "%C3", "%A1", "%20", "%5C", "%2F",
        "%E2%80%8B", "%09", "%00", "%4E", "E%3A%5CData%5C", "C:/Users/%C5%A0"};
    const Scrubber s = New(novakConfig());
    std::mt19937 rng(17);
    for (int n = 0; n < 20000; ++n) {
        std::string in;
        const int len = 1 + int(rng() % 10);
        for (int k = 0; k < len; ++k) in += pieces[rng() % pieces.size()];
        model::Diagnostics doc;
        doc.Errors.push_back({"agent", in});
        s.Apply(&doc);
        model::Sanitize(doc);
        if (doc.Errors.empty()) continue;  // nothing was left of the text
        const std::string& out = doc.Errors[0].Message;
        const std::string read = readable(out);
        ASSERT_FALSE(hasWord(read, "jnovák")) << testing::PrintToString(in) << " -> " << out;
        ASSERT_FALSE(hasWord(read, "NOVAKPC")) << testing::PrintToString(in) << " -> " << out;
    }
}

}  // namespace
}  // namespace vadrelo::privacy
