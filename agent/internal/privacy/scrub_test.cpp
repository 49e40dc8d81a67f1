#include "privacy/scrub.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "parse/unicode.hpp"
#include "privacy/scrub_cases_test.hpp"

// Counts allocations through operator new, for the test that scrubbing allocates nothing
// when it replaces nothing.
namespace {
std::atomic<long> allocations{0};

void* counted(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n == 0 ? 1 : n);
}
void* countedOrThrow(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every replaceable form, so that all of them meet the same free(). GCC takes that free()
// for a mismatch with the built-in new it no longer sees.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return countedOrThrow(n); }
void* operator new[](std::size_t n) { return countedOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace vadrelo::privacy {
namespace {

Config janConfig() {
    Config c;
    c.ProfileDirs = {"C:\\Users\\jnovak", "C:\\Users\\JNOVAK~1", "E:\\Data\\jan"};
    c.ProfileBases = {"C:\\Users", "F:\\Profily"};
    c.UserNames = {"jnovak", "jnovak", "Jan Novák"};
    c.ComputerName = "KANCL-7";
    return c;
}

using testutil::Case;
using testutil::runCases;

TEST(ScrubberTest, BuiltInProfileParentsWithEmptyConfig) {
    const Scrubber s = New(Config{});
    runCases(s, {
                    {"C:\\Users\\Jan\\Documents\\a.txt", "%USERPROFILE%\\Documents\\a.txt",
                     "%USERPROFILE%\\Documents\\a.txt"},
                    {"d:/users//jan/x", "%USERPROFILE%/x", "%USERPROFILE%/x"},
                    {"open C:\\USERS\\eva\\x and D:\\Users\\petr\\y", "open %USERPROFILE%\\x and %USERPROFILE%\\y",
                     "open %USERPROFILE%\\x and %USERPROFILE%\\y"},
                    {"C:\\Documents and Settings\\jan\\Plocha", "%USERPROFILE%\\Plocha", "%USERPROFILE%\\Plocha"},
                    {"C:\\DOCUME~1\\jan\\Plocha", "%USERPROFILE%\\Plocha", "%USERPROFILE%\\Plocha"},
                    {"C:\\Users\\Public\\Desktop", "C:\\Users\\Public\\Desktop", "C:\\Users\\Public\\Desktop"},
                    {"C:\\Users\\Default User\\x", "C:\\Users\\Default User\\x", "C:\\Users\\Default User\\x"},
                    {"C:\\Users\\ ALL USERS \\x", "C:\\Users\\ ALL USERS \\x", "C:\\Users\\ ALL USERS \\x"},
                    {"C:\\Users\\%USERNAME%\\x", "C:\\Users\\%USERNAME%\\x", "C:\\Users\\%USERNAME%\\x"},
                    {"C:\\Users\\%User_2%\\x", "C:\\Users\\%User_2%\\x", "C:\\Users\\%User_2%\\x"},
                    // Only a whole placeholder is one: a percent-encoded name starts with "%" too.
                    {"file:///C:/Users/%C5%A0%C3%A1rka/Documents/a.html", "file:///%USERPROFILE%/Documents/a.html",
                     "file:///%USERPROFILE%/Documents/a.html"},
                    {"C:\\Users\\%USERNAME%.CORP\\x", "%USERPROFILE%\\x", "%USERPROFILE%\\x"},
                    {"C:\\Users\\%A B%\\x C:\\Users\\%%\\x C:\\Users\\%\\x",
                     "%USERPROFILE%\\x %USERPROFILE%\\x %USERPROFILE%\\x",
                     "%USERPROFILE%\\x %USERPROFILE%\\x %USERPROFILE%\\x"},
                    // An administrative share is its drive; the computer name is the names' business.
                    {"\\\\PC\\C$\\Users\\jan\\x", "\\\\PC\\%USERPROFILE%\\x", "\\\\PC\\%USERPROFILE%\\x"},
                    {"//pc/d$/documents and settings/jan", "//pc/%USERPROFILE%", "//pc/%USERPROFILE%"},
                    {"\\\\?\\UNC\\pc\\e$\\Users\\jan\\x", "\\\\?\\UNC\\pc\\%USERPROFILE%\\x",
                     "\\\\?\\UNC\\pc\\%USERPROFILE%\\x"},
                    {"C$\\Users\\jan \\\\pc\\xC$\\Users\\jan \\\\pc\\C$$\\Users\\jan \\\\pc\\1$\\Users\\jan",
                     "C$\\Users\\jan \\\\pc\\xC$\\Users\\jan \\\\pc\\C$$\\Users\\jan \\\\pc\\1$\\Users\\jan",
                     "C$\\Users\\jan \\\\pc\\xC$\\Users\\jan \\\\pc\\C$$\\Users\\jan \\\\pc\\1$\\Users\\jan"},
                    // No separator behind the name: up to a quote, else to the end.
                    {"C:\\Users\\jan and the rest", "%USERPROFILE%", "%USERPROFILE%"},
                    {"\"C:\\Users\\jan\" -x", "\"%USERPROFILE%\" -x", "\"%USERPROFILE%\" -x"},
                    {"'C:\\Users\\jan' -x", "'%USERPROFILE%' -x", "'%USERPROFILE%' -x"},
                    {"C:\\Users\\", "C:\\Users\\", "C:\\Users\\"},
                    {"C:\\Users\\\"", "C:\\Users\\\"", "C:\\Users\\\""},
                    {"C:Users\\jan\\x", "C:Users\\jan\\x", "C:Users\\jan\\x"},
                    {"xC:\\Users\\jan", "xC:\\Users\\jan", "xC:\\Users\\jan"},
                    {"1C:\\Users\\jan\\x", "1%USERPROFILE%\\x", "1%USERPROFILE%\\x"},
                    {"C:\\Usersx\\jan", "C:\\Usersx\\jan", "C:\\Usersx\\jan"},
                    {"no paths here", "no paths here", "no paths here"},
                    {"", "", ""},
                });
}

TEST(ScrubberTest, ConfiguredFoldersNamesAndComputer) {
    const Scrubber s = New(janConfig());
    runCases(
        s,
        {
            // A profile folder outside the standard parents, any separators and letter case.
            {"E:\\Data\\jan\\x", "%USERPROFILE%\\x", "%USERPROFILE%\\x"},
            {"e:/data/jan;more", "%USERPROFILE%;more", "%USERPROFILE%;more"},
            {"run \"E:\\Data\\jan\"", "run \"%USERPROFILE%\"", "run \"%USERPROFILE%\""},
            {"E:\\Data\\jan", "%USERPROFILE%", "%USERPROFILE%"},
            {"E:\\Data\\janek\\x", "E:\\Data\\janek\\x", "E:\\Data\\janek\\x"},
            // A configured parent folder.
            {"F:\\Profily\\eva\\x", "%USERPROFILE%\\x", "%USERPROFILE%\\x"},
            {"F:\\ProfilyX\\eva", "F:\\ProfilyX\\eva", "F:\\ProfilyX\\eva"},
            // Names: whole words only, any letter case, after the paths are gone.
            {"C:\\Users\\jnovak\\x by jnovak", "%USERPROFILE%\\x by %USERNAME%", "%USERPROFILE%\\x by jnovak"},
            {"Owner: Jan Novák (JNOVAK)", "Owner: %USERNAME% (%USERNAME%)", "Owner: Jan Novák (JNOVAK)"},
            {"NOVÁK, Jan", "%USERNAME%, Jan", "NOVÁK, Jan"},
            {"Nováková", "Nováková", "Nováková"},
            {"jnovak's jnovak_x jnovak.y jnovak-z", "%USERNAME%'s %USERNAME%_x %USERNAME%.y %USERNAME%-z",
             "jnovak's jnovak_x jnovak.y jnovak-z"},
            {"jnovak2 xjnovak čjnovak jnovakž", "jnovak2 xjnovak čjnovak jnovakž", "jnovak2 xjnovak čjnovak jnovakž"},
            {"\\\\KANCL-7\\share", "\\\\%COMPUTERNAME%\\share", "\\\\KANCL-7\\share"},
            {"kancl-7.local", "%COMPUTERNAME%.local", "kancl-7.local"},
            {"KANCL-77", "KANCL-77", "KANCL-77"},
            // Configured folders and parents behind an administrative share.
            {"\\\\KANCL-7\\E$\\Data\\jan\\x", "\\\\%COMPUTERNAME%\\%USERPROFILE%\\x", "\\\\KANCL-7\\%USERPROFILE%\\x"},
            {"\\\\KANCL-7\\f$\\Profily\\eva", "\\\\%COMPUTERNAME%\\%USERPROFILE%", "\\\\KANCL-7\\%USERPROFILE%"},
            {"\\\\KANCL-7\\e$\\Data\\janek", "\\\\%COMPUTERNAME%\\e$\\Data\\janek", "\\\\KANCL-7\\e$\\Data\\janek"},
            // The short name of the profile folder on its own is a name.
            {"JNOVAK~1 jnovak~1.log", "%USERNAME% %USERNAME%.log", "JNOVAK~1 jnovak~1.log"},
            {"XJNOVAK~1", "XJNOVAK~1", "XJNOVAK~1"},
        });
}

TEST(ScrubberTest, Sids) {
    const Scrubber s = New(janConfig());
    runCases(s, {
                    {"S-1-5-21-1111-2222-3333-1001", "S-1-5-21-*", "S-1-5-21-*"},
                    {"HKU\\S-1-5-21-1-2-3\\Run", "HKU\\S-1-5-21-*\\Run", "HKU\\S-1-5-21-*\\Run"},
                    {"S-1-5-21-1-2-3-4-5", "S-1-5-21-*-5", "S-1-5-21-*-5"},
                    {"S-1-5-21-1-2-3-", "S-1-5-21-*-", "S-1-5-21-*-"},
                    {"S-1-5-21-1-2-3-x", "S-1-5-21-*-x", "S-1-5-21-*-x"},
                    {"xS-1-5-21-1-2-3y", "xS-1-5-21-*y", "xS-1-5-21-*y"},
                    {"S-1-5-21-S-1-5-21-1-2-3", "S-1-5-21-S-1-5-21-*", "S-1-5-21-S-1-5-21-*"},
                    {"S-1-5-21-1-2 S-1-5-21-9-8-7 S-1-5-21-6-5-4", "S-1-5-21-1-2 S-1-5-21-* S-1-5-21-*",
                     "S-1-5-21-1-2 S-1-5-21-* S-1-5-21-*"},
                    {"s-1-5-21-1111-2222-3333-1001", "s-1-5-21-1111-2222-3333-1001", "s-1-5-21-1111-2222-3333-1001"},
                    {"S-1-5-18", "S-1-5-18", "S-1-5-18"},
                    {"S-1-5-21-", "S-1-5-21-", "S-1-5-21-"},
                });
}

TEST(ScrubberTest, NameCases) {
    struct NameCase {
        std::vector<std::string> users;
        std::string computer;
        std::string in, want;
    };
    const std::vector<NameCase> cases = {
        {{"Jan"}, "", "Jan's JAN jan", "%USERNAME%'s %USERNAME% %USERNAME%"},
        {{"Jan"}, "", "Janek Jan2 Jan٣ ٣Jan", "Janek Jan2 Jan٣ ٣Jan"},
        {{"Jo", "admin", "Lenovo", "Uživatel"}, "", "Jo admin Lenovo UŽIVATEL", "Jo admin Lenovo UŽIVATEL"},
        {{"Petr"}, "PETR", "petr", "%COMPUTERNAME%"},
        {{"Petr"}, "PETR-NB", "PETR-NB Petr", "%COMPUTERNAME% %USERNAME%"},
        {{"Jan Novotný"}, "NB", "Jan Novotný, Novotný, Jan", "%USERNAME%, %USERNAME%, Jan"},
        {{"Štěpán"}, "", "ŠTĚPÁN štěpán", "%USERNAME% %USERNAME%"},
        // Characters whose lower-case form is plain ASCII (Kelvin sign, dotted capital I).
        {{"karel", "ivan"}, "", "\u212Aarel \u0130van", "%USERNAME% %USERNAME%"},
        // The same in second place, a second letter beyond ASCII, and more second letters
        // than the quick test of the byte after a lead letter holds.
        {{"Skarlet"}, "", "S\u212AARLET s\u212Aarlet", "%USERNAME% %USERNAME%"},
        {{"Jérôme"}, "", "JÉRÔME jérôme Jerome", "%USERNAME% %USERNAME% Jerome"},
        {{"Jana", "Jiri", "Jolana", "Jura", "Jef"},
         "",
         "JANA jiri Jolana jura JEF Jan",
         "%USERNAME% %USERNAME% %USERNAME% %USERNAME% %USERNAME% Jan"},
        {{"Jana"}, "", "Jana\xff Jana\xffx", "%USERNAME%\xff %USERNAME%\xffx"},
        {{"Eva Li"}, "", "Eva Li, Eva", "%USERNAME%, Eva"},
        {{}, "Lenovo", "Lenovo", "Lenovo"},
        {{"Správce"}, "POČÍTAČ", "správce Počítač", "správce Počítač"},
        {{}, "  NB-EVA  ", "nb-eva", "%COMPUTERNAME%"},
        // An encoded control, dropped from the decoded text, still ends a word there; the
        // control keeps its spelling. Invisible characters join: a name split by one is caught.
        {{"ivan"}, "", "\xA1ivan%11i", "\xA1%USERNAME%%11i"},
        {{"ivan"}, "", "%11ivan%7Fivan%01", "%11%USERNAME%%7F%USERNAME%%01"},
        {{"ivan"}, "", "ivan%11 x iv%01an x%0Bivan", "%USERNAME%%11 x %USERNAME% x%0B%USERNAME%"},
        {{"ivan"}, "", "iv%E2%80%8Ban iv%C2%ADan ivan%E2%80%8Bx", "%USERNAME% %USERNAME% ivan%E2%80%8Bx"},
        {{"Ota"}, "", "'%11OTA x%11Ota%E2%80%8B", "'%11%USERNAME% x%11%USERNAME%"},
        {{"Lidé"}, "", "Lid%C3%A9%01x", "%USERNAME%%01x"},
        // A text that composes differently stays decoded.
        {{"Lidé"}, "", "Lide%CC%81%01x", "%USERNAME%x"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.in);
        Config cfg;
        cfg.UserNames = c.users;
        cfg.ComputerName = c.computer;
        const Scrubber s = New(cfg);
        EXPECT_EQ(s.Text(c.in), c.want);
        EXPECT_EQ(s.PathsOnly(c.in), c.in);
    }
}

// The name search flags bytes a block at a time, several blocks at once: a name at any
// offset of a long text, across block and window edges and at the very end, is found.
TEST(ScrubberTest, NamesAtEveryOffsetOfALongText) {
    Config cfg;
    cfg.UserNames = {"Jana"};
    const Scrubber s = New(cfg);
    for (std::size_t off = 0; off < 1100; ++off) {
        const std::string gap(off % 70, '.');
        const std::string in = std::string(off, '.') + "Jana" + gap + " jana";
        SCOPED_TRACE(off);
        ASSERT_EQ(s.Text(in), std::string(off, '.') + "%USERNAME%" + gap + " %USERNAME%");
    }
}

TEST(ScrubberTest, NewAcceptsAndOrders) {
    Config c;
    c.ProfileDirs = {" C:/Users/Jan/ ", "C:\\", "C:\\Jan", "c:\\users\\JAN", "D:\\P\\a", "E:\\Profiles\\eva"};
    c.ProfileBases = {"c:/USERS/jan", "D:\\Profiles\\", "X:\\a", "C:\\", "d:\\profiles"};
    c.UserNames = {"  Jan Novák ", "jan NOVÁK", "ab", "Admin", "Eva Li", "", "Jan"};
    c.ComputerName = " Lenovo ";
    const Scrubber s = New(c);
    EXPECT_EQ(s.dirs(), (std::vector<std::string>{"E:\\Profiles\\eva", "C:\\Users\\Jan", "D:\\P\\a"}));
    EXPECT_EQ(s.bases(), (std::vector<std::string>{"D:\\Profiles", "X:\\a"}));
    EXPECT_EQ(s.users(), (std::vector<std::string>{"Jan Novák", "Novák", "Eva Li", "Jan"}));
    EXPECT_EQ(s.computer(), "");

    // Short names of the profile folders join the names; long ones come as user names.
    c.ProfileDirs = {"C:\\DOCUME~1\\JNOVAK~1", "C:\\Documents and Settings\\jnovak", "D:\\x\\_OUB~1G1\\", "E:\\A~1\\b"};
    EXPECT_EQ(New(c).users(),
              (std::vector<std::string>{"Jan Novák", "JNOVAK~1", "_OUB~1G1", "Novák", "Eva Li", "Jan"}));

    c.ComputerName = "\tNB-JANA\n";
    EXPECT_EQ(New(c).computer(), "NB-JANA");
}

TEST(ScrubberTest, UnchangedInputIsNotCopied) {
    const Scrubber s = New(janConfig());
    for (std::string in :
         {std::string(300, 'a') + " C:\\Windows\\x S-1-5-18 Jana", std::string(300, 'b') + " C:\\Users\\Public\\x"}) {
        SCOPED_TRACE(in);
        const char* data = in.data();
        std::string out = s.Text(std::move(in));
        EXPECT_EQ(out.data(), data);
    }
}

TEST(ScrubberTest, NothingReplacedAllocatesNothing) {
    const Scrubber s = New(janConfig());
    const std::vector<std::string> inputs = {
        std::string(400, 'x') + " C:\\Windows\\System32\\drivers D:/Program Files/x",
        "HKU\\S-1-5-18\\Software S-1-5-21-1-2 s-1-5-21-1-2-3",
        "Janek Nováková jnovak2 KANCL-77 \\\\server\\share C:\\Users\\Public\\x",
        "čeština \xff\xfe ovladač zařízení \u212A\u0130",
    };
    std::string out, tmp;
    s.scrubInto(inputs[0], true, out, tmp);  // the first use builds the built-in tables
    for (const std::string& in : inputs) {
        SCOPED_TRACE(in);
        const long before = allocations.load();
        EXPECT_FALSE(s.scrubInto(in, true, out, tmp));
        EXPECT_FALSE(s.scrubInto(in, false, out, tmp));
        EXPECT_EQ(allocations.load() - before, 0);
    }
    // The count works: a replacement into fresh buffers allocates.
    std::string freshOut, freshTmp;
    const long before = allocations.load();
    EXPECT_TRUE(s.scrubInto(std::string(100, 'x') + " C:\\Users\\eva\\x", false, freshOut, freshTmp));
    EXPECT_GT(allocations.load() - before, 0);
}

// Arbitrary bytes and odd configurations: every pass must stay within the text (the
// sanitizer build checks) and give the same result each time.
TEST(ScrubberTest, ArbitraryBytes) {
    std::vector<Config> configs(3);
    configs[0] = janConfig();
    configs[1].ProfileDirs = {"\xff:\\\xfe\\x", "//", "C:/\xc3/\xa9\\"};
    configs[1].ProfileBases = {"\\\\", "\xef\xbf\xbd:\\u"};
    configs[1].UserNames = {"\xef\xbf\xbdjan", "\xff\xff\xff", "%USERNAME%", "a b c d e"};
    configs[1].ComputerName = "\xc3\xa9\xc3\xa9\xc3\xa9";
    // More names than the one-pass and the presence masks hold.
    std::string many;
    for (int k = 0; k < 80; ++k) many += "name" + std::to_string(k) + "x ";
    configs[2].UserNames = {many};
    configs[2].ComputerName = "name7x";
    EXPECT_EQ(New(configs[2]).Text("name79x, name3x and name7x"), "%USERNAME%, %USERNAME% and %COMPUTERNAME%");

    const std::string alphabet = std::string("C:\\/ usersjanSname0-12%\"',;") + "\xc3\xa9\xe2\x84\xaa\xff\xef\xbf\xbd";
    std::mt19937 rng(3);
    for (const Config& c : configs) {
        const Scrubber s = New(c);
        for (int n = 0; n < 1500; ++n) {
            std::string in;
            const std::size_t len = rng() % 200;
            for (std::size_t k = 0; k < len; ++k)
                in += (rng() % 8 == 0) ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
            SCOPED_TRACE(in);
            const std::string once = s.Text(in);
            ASSERT_EQ(s.Text(in), once);
            ASSERT_EQ(s.PathsOnly(in), s.PathsOnly(in));
        }
    }
}

// The plain reading of whole-word replacement: code point by code point, each name in turn.
// A "%XX" that decodes to a control is one piece of its own, kept as written: a first
// reading skips it (as the decoded text drops it), a second one, after all names of the
// first, takes it for a break between words. A name matched across it takes it along.
std::string referenceNames(std::string text, const std::vector<std::pair<std::string, std::string>>& names) {
    using namespace parse::unicode;
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    auto controlAt = [&](const std::string& t, std::size_t i) {
        if (i + 2 >= t.size() || t[i] != '%' || !hex(t[i + 1]) || !hex(t[i + 2])) return false;
        const int v = std::stoi(t.substr(i + 1, 2), nullptr, 16);
        return (v < 0x20 && v != '\t' && v != '\n' && v != '\r') || v == 0x7F;
    };
    struct Piece {
        std::size_t at, width;
        char32_t value;
        bool control;
    };
    // Which bytes of the text the first reading's replacements wrote.
    std::vector<bool> taken(text.size(), false);
    for (const bool breaks : {false, true}) {
        if (breaks) {
            // The second reading happens only where a control stands between two pieces
            // that no replacement took.
            bool any = false;
            for (std::size_t i = 1; i < text.size() && !any; ++i) {
                if (!controlAt(text, i) || taken[i - 1]) continue;
                std::size_t j = i;
                while (controlAt(text, j)) j += 3;
                any = j < text.size() && !taken[j];
                i = j - 1;
            }
            if (!any) break;
        }
        for (const auto& [token, repl] : names) {
            if (token.size() > text.size()) continue;
            std::vector<char32_t> want;
            for (std::size_t i = 0; i < token.size(); i += Decode(token, i).width)
                want.push_back(Decode(token, i).value);
            std::vector<Piece> p;
            for (std::size_t i = 0; i < text.size();) {
                const bool control = controlAt(text, i);
                const Rune r = Decode(text, i);
                p.push_back({i, control ? 3 : r.width, r.value, control});
                i += p.back().width;
            }
            // The piece before k (after k, from k on) that is no skipped control: word or not.
            auto wordBefore = [&](std::size_t k) {
                while (k > 0 && !breaks && p[k - 1].control) --k;
                return k > 0 && !p[k - 1].control && IsWordRune(p[k - 1].value);
            };
            auto wordFrom = [&](std::size_t k) {
                while (k < p.size() && !breaks && p[k].control) ++k;
                return k < p.size() && !p[k].control && IsWordRune(p[k].value);
            };
            std::string out;
            std::vector<bool> next;
            for (std::size_t i = 0; i < p.size();) {
                std::size_t j = i, k = 0;
                while (k < want.size() && j < p.size()) {
                    if (p[j].control && !breaks && k > 0) {
                        ++j;
                        continue;
                    }
                    if (p[j].control || !FoldEq(p[j].value, want[k])) break;
                    ++j;
                    ++k;
                }
                if (k == want.size() && !wordBefore(i) && !wordFrom(j)) {
                    out += repl;
                    next.resize(out.size(), true);
                    i = j;
                    continue;
                }
                out.append(text, p[i].at, p[i].width);
                for (std::size_t b = 0; b < p[i].width; ++b) next.push_back(taken[p[i].at + b]);
                ++i;
            }
            text = out;
            taken = next;
        }
    }
    return text;
}

TEST(ScrubberTest, NamesAgreeWithPlainReading) {
    using Order = std::vector<std::pair<std::string, std::string>>;
    struct Scenario {
        std::vector<std::string> users;
        std::string computer;
        Order order;  // the replacement order New must arrive at
    };
    const std::vector<Scenario> scenarios = {
        // Names that cannot overlap: one pass serves.
        {{"Jan Nov", "Nováček", "ivan", "Kája"},
         "NOVÁČEK",
         {{"NOVÁČEK", "%COMPUTERNAME%"},
          {"Nováček", "%USERNAME%"},
          {"Jan Nov", "%USERNAME%"},
          {"Kája", "%USERNAME%"},
          {"ivan", "%USERNAME%"}}},
        // A name that starts with a non-word character.
        {{"Jan Nov", "ivan", "-Ota"}, "", {{"Jan Nov", "%USERNAME%"}, {"ivan", "%USERNAME%"}, {"-Ota", "%USERNAME%"}}},
        // Overlapping names: "Jan Nov" ends where "Nov Ota" begins.
        {{"Jan Nov", "Nov Ota", "Ota"},
         "",
         {{"Jan Nov", "%USERNAME%"}, {"Nov Ota", "%USERNAME%"}, {"Ota", "%USERNAME%"}}},
        // A name inside one that comes later: more bytes in fewer code points (Kelvin signs).
        {{"J kkk", "\u212A\u212A\u212A"}, "", {{"\u212A\u212A\u212A", "%USERNAME%"}, {"J kkk", "%USERNAME%"}}},
        {{"-\u212A\u212A\u212A", "Eva"}, "", {{"-\u212A\u212A\u212A", "%USERNAME%"}, {"Eva", "%USERNAME%"}}},
        // Names that meet the replacement texts.
        {{"UserName", "Jan Nov"}, "", {{"UserName", "%USERNAME%"}, {"Jan Nov", "%USERNAME%"}}},
        // Few lead letters: long texts are searched for them a block of bytes at a time.
        {{"Jan Nov", "Ota"}, "", {{"Jan Nov", "%USERNAME%"}, {"Ota", "%USERNAME%"}}},
    };
    const std::vector<std::string> pieces = {
        "Jan",  "Nov",      "jan nov", "NOVÁČEK", "nováček", "ivan", "\u0130VAN", "kája",  "\u212A\u00C1JA",
        " ",    "_",        "%",       "-",       "x",       "1",    "é",         "\xc3",  "\xa1",
        "\xff", "username", "'",       "-ota",    "OTA",     "J",    "kkk",       "\u212A"};
    std::mt19937 rng(7);
    for (const Scenario& sc : scenarios) {
        Config cfg;
        cfg.UserNames = sc.users;
        cfg.ComputerName = sc.computer;
        const Scrubber s = New(cfg);
        for (int n = 0; n < 4000; ++n) {
            std::string in;
            // A quarter of the texts long enough for several blocks of the candidate search.
            const int len = n % 4 == 0 ? 20 + int(rng() % 60) : int(rng() % 12);
            for (int k = 0; k < len; ++k) in += pieces[rng() % pieces.size()];
            SCOPED_TRACE(in);
            ASSERT_EQ(s.Text(in), referenceNames(in, sc.order));
        }
    }
}

}  // namespace
}  // namespace vadrelo::privacy
