#include "parse/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vadrelo::parse {
namespace {

using nlohmann::json;

std::string nested(int levels, char open, char close) {
    return std::string(static_cast<std::size_t>(levels), open) + std::string(static_cast<std::size_t>(levels), close);
}

TEST(ReadJSON, Table) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string in;
        bool discarded;
        json want;  // when not discarded
    } cases[] = {
        {"object", R"({"a":[1,"x"]})", false, json{{"a", {1, "x"}}}},
        {"not JSON", "{\"a\":", true, {}},
        {"empty", "", true, {}},
        {"trailing bytes", "{} x", true, {}},
        {"invalid byte in a string", "{\"t\":\"a\xFFz\"}", false, json{{"t", "a" + fffd + "z"}}},
        {"truncated sequence", "{\"t\":\"\xC4\"}", false, json{{"t", fffd}}},
        {"overlong form", "[\"\xC0\xAF\"]", false, json{fffd + fffd}},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]", false, json{fffd + fffd + fffd}},
        {"escaped lone high surrogate", R"(["a\ud800b"])", false, json{"a" + fffd + "b"}},
        {"escaped lone low surrogate", R"(["\uDC00"])", false, json{fffd}},
        {"high surrogate then a non-surrogate escape", R"(["\ud83d\u0041"])", false, json{fffd + "A"}},
        {"escaped pair is kept", R"(["\ud83d\ude00"])", false, json{"\xF0\x9F\x98\x80"}},
        {"escaped backslash before u", R"(["\\ud800"])", false, json{"\\ud800"}},
        {"valid UTF-8 is unchanged", "[\"Píšeme\xE2\x80\xA6\"]", false, json{"Píšeme…"}},
        {"bad escape stays an error", R"(["\x"])", true, {}},
        {"at the depth bound", nested(kMaxJSONDepth, '[', ']'), false,
         json::parse(nested(kMaxJSONDepth, '[', ']'))},
        {"one level past the bound", nested(kMaxJSONDepth + 1, '[', ']'), true, {}},
        {"objects past the bound", [] {
             std::string s;
             for (int i = 0; i <= kMaxJSONDepth; ++i) s += "{\"a\":";
             return s + "1" + std::string(kMaxJSONDepth + 1, '}');
         }(), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json got = ReadJSON(c.in);
        ASSERT_EQ(got.is_discarded(), c.discarded) << (got.is_discarded() ? "discarded" : got.dump());
        if (!c.discarded) {
            EXPECT_EQ(got, c.want) << got.dump();
        }
    }
}

// Nesting far past the bound (an answer of a hostile service) is refused without
// overflowing the stack while it is parsed or thrown away.
TEST(ReadJSON, VeryDeepNestingIsRefused) {
    for (auto [open, close] : {std::pair{'[', ']'}, std::pair{'{', '}'}}) {
        std::string deep = open == '[' ? nested(200000, '[', ']') : [] {
            std::string s;
            for (int i = 0; i < 200000; ++i) s += "{\"r\":";
            return s + "0" + std::string(200000, '}');
        }();
        EXPECT_TRUE(ReadJSON(deep).is_discarded()) << open;
        EXPECT_TRUE(ReadJSON("{\"report\":" + deep + "}").is_discarded()) << open;
    }
}

}  // namespace
}  // namespace vadrelo::parse
