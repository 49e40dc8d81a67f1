/*
 * Tests the shortcut reader on files made by the writer in lnk_writer_test.hpp, so a case states
 * just the parts it needs. Bad headers and sizes must give their exact error text, while missing
 * or cut optional data must still read without error. Where a path is stored in two forms, the
 * cases mostly give them different text, so the result shows which form was used. The last tests
 * call the detail helpers directly, with offsets patched by hand.
 */
#include "parse/lnk.hpp"

#include <gtest/gtest.h>

#include "parse/lnk_writer_test.hpp"

namespace vadrelo::parse {
namespace {

using namespace testutil;

// An empty string stands for success, which lets the table list good and bad files side by side.
std::string errorOf(std::string_view data) {
    auto r = Lnk(data);
    return r ? std::string() : r.error().Text;
}

TEST(Lnk, RejectsWhatIsNoShortcut) {
    // An empty spec gives exactly the 76-byte header, with just the Unicode flag set.
    const std::string good = shortcut({});
    std::string wrongSize = good;
    // 0x4D is 77, one more than the header size required.
    wrongSize[0] = 0x4D;
    std::string wrongClass = good;
    // Byte 19 is the last of the class id, which fills bytes 4 to 19, so the comparison has to
    // cover its full length.
    wrongClass[19] = 0x47;
    std::string noIDListSize = good.substr(0, 76);
    noIDListSize[20] = 0x01;  // HasLinkTargetIDList, but the file ends at the header
    std::string noInfoSize = good.substr(0, 76);
    // HasLinkInfo is set but no byte follows the header, so not even the block's size can be read.
    noInfoSize[20] = 0x02;

    LinkSpec tooSmallInfo;
    // 0x1B is 27 and the block really has 27 bytes, so it is refused for being under the minimum,
    // not for running past the end.
    tooSmallInfo.info = std::string("\x1B\x00\x00\x00", 4) + std::string(23, '\0');
    LinkSpec infoPastEnd;
    // The block has 44 bytes but claims the largest 32-bit size, which must not wrap round in the
    // bounds check.
    infoPastEnd.info = std::string("\xFF\xFF\xFF\xFF", 4) + std::string(40, '\0');

    struct Case {
        const char* name;
        std::string data;
        const char* want;
    };
    const Case cases[] = {
        {"75 bytes", good.substr(0, 75), "lnk: bad header"},
        {"empty", "", "lnk: bad header"},
        {"header size 77", wrongSize, "lnk: bad header"},
        {"other class", wrongClass, "lnk: bad class id"},
        {"id list cut", noIDListSize, "lnk: truncated id list"},
        {"link info cut", noInfoSize, "lnk: truncated link info"},
        {"link info of 27 bytes", shortcut(tooSmallInfo), "lnk: bad link info size"},
        {"link info past the end", shortcut(infoPastEnd), "lnk: bad link info size"},
        {"bare header", good, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.data), c.want);
    }
}

TEST(Lnk, TargetsAndArguments) {
    LinkInfoSpec ansiInfo;
    ansiInfo.basePath = "C:\\Program Files\\App\\";
    ansiInfo.suffix = "app.exe";

    LinkInfoSpec nonASCII;
    // Written as two literals because the "a" after \xE8 is a hex digit and would be taken into
    // the escape.
    nonASCII.basePath =
        "C:\\Dokumenty\\\xE8"
        "asy.exe";  // cp1250 bytes are not guessed

    LinkInfoSpec unicodeInfo;
    // 0x24 is 36, the smallest header with room for both Unicode offsets.
    unicodeInfo.headerSize = 0x24;
    unicodeInfo.basePath = "C:\\PROGRA~1\\";
    unicodeInfo.basePathW = u"C:\\Program Files\\Čas\\";
    unicodeInfo.suffixW = u"čas.exe";

    LinkInfoSpec unicodeEmpty = unicodeInfo;  // an empty Unicode base path falls back to ANSI
    unicodeEmpty.basePathW.clear();
    // The Unicode suffix is still set here, so expecting x.exe shows that an empty base switches
    // the suffix to ANSI as well.
    unicodeEmpty.suffix = "x.exe";

    LinkInfoSpec network = ansiInfo;  // no local base path: a share
    // The paths are still in the block; clearing bit 0x01 alone must be enough to ignore them.
    network.flags = 0x02;

    struct Case {
        const char* name;
        LinkSpec spec;
        Shortcut want;
    };
    std::vector<Case> cases;
    {
        LinkSpec s;
        // If these bytes were not skipped, the first two would be read as a string count of
        // 0x0707, and the arguments would be lost.
        s.idList = std::string(20, '\x7');
        s.strings[3] = u"--minimized";
        cases.push_back({"id list without link info", s, {"", "--minimized"}});
    }
    {
        LinkSpec s;
        s.info = linkInfo(ansiInfo);
        cases.push_back({"ansi base and suffix", s, {"C:\\Program Files\\App\\app.exe", ""}});
    }
    {
        LinkSpec s;
        s.info = linkInfo(nonASCII);
        cases.push_back({"non-ASCII ansi bytes", s, {"C:\\Dokumenty\\?asy.exe", ""}});
    }
    {
        LinkSpec s;
        s.idList = std::string(4, '\0');
        s.info = linkInfo(unicodeInfo);
        s.strings[0] = u"a name";
        s.strings[2] = u"C:\\work";
        // The length 5 keeps the text after the NUL, where a plain literal would end at "/a".
        s.strings[3] = std::u16string(u"/a\0/b", 5);  // a NUL inside is dropped
        s.strings[4] = u"icon.ico";
        cases.push_back({"unicode paths and strings", s, {"C:\\Program Files\\Čas\\čas.exe", "/a/b"}});
    }
    {
        LinkSpec s;
        s.info = linkInfo(unicodeEmpty);
        cases.push_back({"empty unicode base path", s, {"C:\\PROGRA~1\\x.exe", ""}});
    }
    {
        LinkSpec s;
        s.info = linkInfo(network);
        s.strings[3] = u"-x";
        cases.push_back({"not a local path", s, {"", "-x"}});
    }
    {
        LinkSpec s;
        // One byte per character now: the writer stores the last one as 0xE9, which the default
        // decoder turns into "?".
        s.unicode = false;
        s.strings[3] = u"/q \x00e9";
        cases.push_back({"ansi arguments", s, {"", "/q ?"}});
    }
    {
        LinkSpec s;  // a migration wizard's shortcut: no link info, the target with a variable
        s.idList = std::string(20, '\x7');
        s.strings[3] = u"/s";
        // The walk has to step over 12 bytes to reach the real block. Its ANSI and UTF-16 targets
        // differ, so the expected path shows that UTF-16 wins.
        s.extra = std::string(12, '\x0C') +
                  environmentBlock("%windir%\\x.exe", u"%windir%\\system32\\migwiz\\migwiz.exe");
        s.extra->replace(0, 4, std::string("\x0C\0\0\0", 4));  // an unrelated 12-byte block first
        cases.push_back({"environment block without link info", s, {"%windir%\\system32\\migwiz\\migwiz.exe", "/s"}});
    }
    {
        LinkSpec s;
        s.extra = environmentBlock("%ProgramFiles%\\a.exe", u"");
        cases.push_back({"environment block, ANSI only", s, {"%ProgramFiles%\\a.exe", ""}});
    }
    {
        LinkSpec s;
        s.info = linkInfo(ansiInfo);
        // Names another program, so the case would fail if the block overrode the link info.
        s.extra = environmentBlock("%windir%\\other.exe", u"%windir%\\other.exe");
        cases.push_back({"link info before the block", s, {"C:\\Program Files\\App\\app.exe", ""}});
    }
    {
        LinkSpec s;
        s.extra = environmentBlock("%windir%\\x.exe", u"%windir%\\x.exe");
        // The size becomes 0x400, or 1024, while 788 bytes of block and 4 of terminal remain, so
        // the walk ends without a target.
        s.extra->replace(0, 4, std::string("\x00\x04\0\0", 4));  // claims more than the file holds
        cases.push_back({"block past the end", s, {"", ""}});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Lnk(shortcut(c.spec));
        // Has to stop the test on an error, since the lines below dereference the result.
        ASSERT_TRUE(r.ok()) << r.error().Text;
        EXPECT_EQ(r->Target, c.want.Target);
        EXPECT_EQ(r->Arguments, c.want.Arguments);
    }
}

TEST(Lnk, AnsiStringsGoThroughTheDecoder) {
    // A Czech shortcut stores its path only in the ANSI code page (cp1250 here).
    const AnsiDecoder cp1250 = [](std::string_view b) -> std::string {
        std::string out;
        for (char c : b)
            out += c == '\xFD' ? std::string("\xC3\xBD") : c == '\x8A' ? std::string("\xC5\xA0") : std::string(1, c);
        // The replacements are the UTF-8 bytes of the two Czech letters, so decoded text compares
        // equal to the literals below.
        return out;
    };
    LinkInfoSpec info;
    info.basePath = "C:\\Program Files\\V\xFDrobce\\";
    info.suffix = "app.exe";
    LinkSpec s;
    s.info = linkInfo(info);
    // Makes the arguments single bytes, so they pass through the decoder like the link info's
    // path.
    s.unicode = false;
    s.strings[3] = u"C:\\Users\\\x8A";
    auto r = Lnk(shortcut(s), cp1250);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->Target, "C:\\Program Files\\Výrobce\\app.exe");
    EXPECT_EQ(r->Arguments, "C:\\Users\\Š");
    LinkSpec env;
    // With the UTF-16 field empty, the block's ANSI copy is read, the third place that uses the
    // decoder.
    env.extra = environmentBlock("%USERPROFILE%\\V\xFDrobce.exe", u"");
    EXPECT_EQ(Lnk(shortcut(env), cp1250)->Target, "%USERPROFILE%\\Výrobce.exe");
}

TEST(Lnk, TruncatedStringsEndReadingQuietly) {
    LinkSpec s;
    s.strings[1] = u"relative\\path";
    s.strings[3] = u"--args";
    const std::string full = shortcut(s);
    // Shows that the uncut file does give the arguments, without which the empty results below
    // would prove nothing.
    ASSERT_EQ(Lnk(full)->Arguments, "--args");
    // Every cut of the string data reads without error; the arguments only when whole.
    for (size_t n = 76; n < full.size(); ++n) {
        // The file has 118 bytes: header 76, path 2 + 26, arguments 2 + 12. Cuts run from 76, as a
        // shorter file is a header error, up to 117, where one byte of the arguments is missing.
        SCOPED_TRACE(n);
        auto r = Lnk(std::string_view(full).substr(0, n));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->Arguments, "");
    }
}

TEST(Lnk, LinkInfoOffsetsOutsideTheBlockAreIgnored) {
    LinkInfoSpec spec;
    spec.headerSize = 0x24;
    spec.basePath = "C:\\a\\";
    spec.suffix = "b.exe";
    spec.basePathW = u"C:\\w\\";
    std::string info = linkInfo(spec);
    // Unicode base offset past the block: the ANSI form is used.
    set32(info, 28, static_cast<uint32_t>(info.size()));
    // An offset equal to the block's size is the first one outside it, so this checks the exact
    // limit.
    EXPECT_EQ(detail::lnkLocalPath(info), "C:\\a\\b.exe");
    // Now neither base can be reached, and the suffix is returned alone.
    set32(info, 16, 0xFFFFFFF0u);
    EXPECT_EQ(detail::lnkLocalPath(info), "b.exe");
    // Eight bytes end just before the flags at offset 8, which then count as 0.
    EXPECT_EQ(detail::lnkLocalPath(std::string(8, '\0')), "");
    EXPECT_EQ(detail::lnkLocalPath(""), "");
}

TEST(Lnk, SmallConversions) {
    EXPECT_EQ(detail::cstr(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(detail::cstr("abc"), "abc");
    // 0x7F is the last byte kept and 0x80 the first replaced. The NUL becomes "?" too and does not
    // end the text, which is why callers cut with cstr first where a string ends at a NUL.
    EXPECT_EQ(detail::ansi(std::string_view("a\0\x7F\x80\xFF", 5)), "a?\x7F??");
}

}  // namespace
}  // namespace vadrelo::parse
