/*
 * Fixes how the command line is read: the accepted forms of a flag, the error texts, the usage
 * listing and the quoting of unusual characters. The tests call parseFlags and Quote directly,
 * with no console or fake machine. The language passed in shows in the help texts, while the
 * expected error texts are English even for "cs".
 */
#include "flags.hpp"

#include <gtest/gtest.h>

namespace vadrelo::main {
namespace {

using Args = std::vector<std::string>;

TEST(ParseFlags, Accepts) {
    struct Case {
        Args args;
        // Filled by position: server, lang, out, offline, noBrowser, version, debug. The four
        // values "false, true, false, true" thus mean noBrowser and debug. A field added or moved
        // in options shifts the meaning of these rows.
        options want;
    } cases[] = {
        {{}, {defaultServer(), "", "", false, false, false, false}},
        {{"-server", "https://x.example"}, {"https://x.example", "", "", false, false, false, false}},
        {{"-server=https://a=b"}, {"https://a=b", "", "", false, false, false, false}},
        {{"--lang", "sk", "--offline"}, {defaultServer(), "sk", "", true, false, false, false}},
        {{"-out", "-debug"},
         {defaultServer(), "", "-debug", false, false, false, false}},  // a value may start with "-"
        {{"-out="}, {defaultServer(), "", "", false, false, false, false}},
        {{"-debug", "-no-browser"}, {defaultServer(), "", "", false, true, false, true}},
        {{"-debug=true", "-offline=false"}, {defaultServer(), "", "", false, false, false, true}},
        {{"-debug=1", "-offline=T", "-no-browser=FALSE"}, {defaultServer(), "", "", true, false, false, true}},
        {{"-version=true"}, {defaultServer(), "", "", false, false, true, false}},
        {{"-lang", "cs", "-lang", "sk"}, {defaultServer(), "sk", "", false, false, false, false}},  // last one wins
        {{"-offline", "--"}, {defaultServer(), "", "", true, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto r = parseFlags(c.args, "cs");
        // The text after << is evaluated only when the assertion fails, and then err holds a
        // value.
        ASSERT_FALSE(r.err.has_value()) << r.err->text;
        EXPECT_EQ(r.opts.server, c.want.server);
        EXPECT_EQ(r.opts.lang, c.want.lang);
        EXPECT_EQ(r.opts.out, c.want.out);
        EXPECT_EQ(r.opts.offline, c.want.offline);
        EXPECT_EQ(r.opts.noBrowser, c.want.noBrowser);
        EXPECT_EQ(r.opts.version, c.want.version);
        EXPECT_EQ(r.opts.debug, c.want.debug);
        EXPECT_TRUE(r.usage.empty());
    }
}

// Parsing ends at the first problem: in "-offline -h -x" the help request is reported and the
// undefined -x is not. Names are reported with one dash, so "--x=1" gives "-x", while three dashes
// are a syntax error. Control characters and bytes that are not valid UTF-8 appear escaped in the
// message.
TEST(ParseFlags, Rejects) {
    struct Case {
        Args args;
        // True for a help request, which arrives as an error like the rest and is told apart by
        // this field alone.
        bool help;
        std::string text;
    } cases[] = {
        {{"-h"}, true, "flag: help requested"},
        {{"-help"}, true, "flag: help requested"},
        {{"--help=x"}, true, "flag: help requested"},
        {{"-offline", "-h", "-x"}, true, "flag: help requested"},
        {{"-x"}, false, "flag provided but not defined: -x"},
        {{"--x=1"}, false, "flag provided but not defined: -x"},
        {{"-out"}, false, "flag needs an argument: -out"},
        {{"-debug=maybe"}, false, "invalid boolean value \"maybe\" for -debug: parse error"},
        {{"-debug="}, false, "invalid boolean value \"\" for -debug: parse error"},
        {{"-debug", "yes"}, false, "unexpected argument \"yes\""},
        {{"foo"}, false, "unexpected argument \"foo\""},
        {{"foo", "-x"}, false, "unexpected argument \"foo\""},  // parsing stops at foo
        {{"-"}, false, "unexpected argument \"-\""},
        {{"--", "-x"}, false, "unexpected argument \"-x\""},
        {{"a \"b\"\\\t\n"}, false, "unexpected argument \"a \\\"b\\\"\\\\\\t\\n\""},
        {{"ž\x01\x7f\xff\u200b"}, false, "unexpected argument \"ž\\x01\\x7f\\xff\\u200b\""},
        {{"---x"}, false, "bad flag syntax: ---x"},
        {{"-=x"}, false, "bad flag syntax: -=x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto r = parseFlags(c.args, "cs");
        // ASSERT, because the lines below read through err.
        ASSERT_TRUE(r.err.has_value());
        EXPECT_EQ(r.err->help, c.help);
        EXPECT_EQ(r.err->text, c.text);
        // One line for each flag that parseFlags defines, for a help request as well as for a
        // mistake. A new flag changes this number.
        EXPECT_EQ(r.usage.size(), 7u);
    }
}

TEST(ParseFlags, UsageListingIsAlphabeticalWithHints) {
    // The listing is filled only on an error, so an undefined flag is passed to provoke one.
    const auto r = parseFlags({"-x"}, "sk");
    // Sorted by name, unlike the order of definition in parseFlags, which begins with server. Only
    // the three flags that take a text carry a hint after the name.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"-debug", "vypisovať podrobnosti pre technika"},
        {"-lang cs|sk", "jazyk správy: cs alebo sk (predvolený podľa jazyka Windows)"},
        {"-no-browser", "neotvárať správu v internetovom prehliadači"},
        {"-offline", "iba skontrolovať a uložiť alebo vypísať výsledky, nič neodosielať"},
        {"-out file.json", "uložiť výsledky kontroly aj do tohto súboru (JSON)"},
        {"-server http://...", "adresa služby (http:// alebo https://)"},
        {"-version", "vypísať verziu a skončiť"},
    };
    // ASSERT, so that a shorter listing ends the test before the loop reads past its end.
    ASSERT_EQ(r.usage.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r.usage[i].flag, want[i].first);
        EXPECT_EQ(r.usage[i].text, want[i].second);
    }
}

TEST(Quote, Escapes) {
    EXPECT_EQ(Quote(""), "\"\"");
    // Letters outside ASCII stay readable and are not escaped.
    EXPECT_EQ(Quote("příliš"), "\"příliš\"");
    EXPECT_EQ(Quote("\a\b\f\r\v"), "\"\\a\\b\\f\\r\\v\"");
    EXPECT_EQ(Quote("\u00a0\u202e\U0010fffd"), "\"\\u00a0\\u202e\\U0010fffd\"");
    // A code point above FFFF is not escaped for its size alone: a visible one stays as it is.
    EXPECT_EQ(Quote("😀"), "\"😀\"");
}

}  // namespace
}  // namespace vadrelo::main
