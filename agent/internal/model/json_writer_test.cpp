/*
 * Compares the hand-written writer with nlohmann's, both in escaping and in layout. The escaping
 * tests run AppendEscaped and the library's dump on the same bytes, first on chosen cases with a
 * stated result, then on generated strings. The layout test makes one series of writer calls in
 * both modes and compares the text with literals and with the library's own output.
 */
#include "model/json_writer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vadrelo::model {
namespace {

std::string escaped(std::string_view s) {
    std::string out;
    AppendEscaped(out, s);
    return out;
}

// The library writer the document used to go through is the yardstick: every byte string
// must come out exactly as it wrote it.
std::string libraryEscaped(const std::string& s) {
    // -1 asks for compact output, false keeps non-ASCII text unescaped, and replace turns invalid
    // bytes into U+FFFD where the default handler would throw.
    const std::string dumped = nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Drops the surrounding quotes, which AppendEscaped does not write.
    return dumped.substr(1, dumped.size() - 2);
}

TEST(JSONWriter, EscapesAsTheLibraryDid) {
    struct Case {
        std::string in, want;
    };
    // The case with \x00 passes its length, since a plain literal would end at the first zero
    // byte. The cut sequence is split before "b" because a hex escape would otherwise take the b
    // as another digit.
    const Case cases[] = {
        {"plain", "plain"},
        {"\"q\" \\ /", "\\\"q\\\" \\\\ /"},
        {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {std::string("\x00\x01\x1f\x7f", 4), "\\u0000\\u0001\\u001f\x7f"},
        {"žluť \xf0\x9f\x98\x80", "žluť \xf0\x9f\x98\x80"},
        {"\xff", "\xEF\xBF\xBD"},
        {"a\xf0\x9f\x98"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                                     // one replacement for a cut sequence
        {"\xe0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: the second byte starts again
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xf4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"end\xe2\x82", "end\xEF\xBF\xBD"},
        {"\xc2", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(escaped(c.in), c.want);
        EXPECT_EQ(escaped(c.in), libraryEscaped(c.in));
    }
}

TEST(JSONWriter, AnyBytesEscapeAsTheLibraryDid) {
    std::string s;
    uint32_t x = 12345;
    for (int round = 0; round < 2000; ++round) {
        s.clear();
        for (int i = 0; i < 12; ++i) {
            // Unsigned arithmetic wraps, so the sequence is the same on each run. The index is
            // taken from bits 16 and up because the low bits of such a generator repeat after
            // short periods.
            x = x * 1103515245 + 12345;
            // Mostly bytes around UTF-8's edges, where the rules are.
            static constexpr unsigned char kBytes[] = {0x00, 0x1f, 0x22, 0x41, 0x5c, 0x7f, 0x80, 0x8f,
                                                       0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf,
                                                       0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
            s += static_cast<char>(kBytes[(x >> 16) % sizeof kBytes]);
        }
        ASSERT_EQ(escaped(s), libraryEscaped(s)) << testing::PrintToString(s);
    }
}

// Covers the places where separators can go wrong: empty containers, an object between two other
// list items, and a value right after a nested container closes.
TEST(JSONWriter, Layouts) {
    auto build = [](bool indent) {
        std::string out;
        JSONWriter w(out, indent);
        w.BeginObject();
        w.Key("a");
        w.Int(-1);
        w.Key("empty_list");
        w.BeginArray();
        w.EndArray();
        w.Key("empty_record");
        w.BeginObject();
        w.EndObject();
        w.Key("list");
        w.BeginArray();
        w.Bool(true);
        w.BeginObject();
        w.Key("n");
        // The largest uint64_t, which would come out negative if it went through Int.
        w.Uint(18446744073709551615u);
        w.EndObject();
        w.Null();
        w.EndArray();
        w.Key("s");
        w.String("x");
        w.EndObject();
        return out;
    };
    EXPECT_EQ(build(false),
              R"({"a":-1,"empty_list":[],"empty_record":{},"list":[true,{"n":18446744073709551615},null],"s":"x"})");
    EXPECT_EQ(build(true), R"({
  "a": -1,
  "empty_list": [],
  "empty_record": {},
  "list": [
    true,
    {
      "n": 18446744073709551615
    },
    null
  ],
  "s": "x"
})");
    // Parsing and dumping again checks the literals too: the library must produce the same text at
    // indent 2 and in compact form.
    const auto parsed = nlohmann::ordered_json::parse(build(true));
    EXPECT_EQ(parsed.dump(2), build(true));
    EXPECT_EQ(parsed.dump(), build(false));
}

}  // namespace
}  // namespace vadrelo::model
