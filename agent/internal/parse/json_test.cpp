/*
 * Checks ReadJSON and the typed readers. The table converts each parsed document into an nlohmann
 * value and compares it with the expected one; for texts that must be refused only the null result
 * counts. The other tests cover nesting far beyond the bound, and lookups with repeated keys,
 * wrong types and null values.
 */
#include "parse/json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace vadrelo::parse {
namespace {

using nlohmann::json;

// The parsed value in the other library's form, which the expectations are written in.
json asLibrary(const JSONValue& v) {
    switch (v.GetType()) {
    case rapidjson::kNullType: return nullptr;
    case rapidjson::kFalseType: return false;
    case rapidjson::kTrueType: return true;
    case rapidjson::kStringType: return std::string(v.GetString(), v.GetStringLength());
    case rapidjson::kNumberType:
        // Signed is tried first, so only integers above 9223372036854775807 reach the unsigned
        // read. As a double, 18446744073709551615 would lose its last digits.
        if (v.IsInt64()) return v.GetInt64();
        if (v.IsUint64()) return v.GetUint64();
        return v.GetDouble();
    case rapidjson::kArrayType: {
        json out = json::array();
        for (const auto& e : v.GetArray()) out.push_back(asLibrary(e));
        return out;
    }
    case rapidjson::kObjectType: {
        json out = json::object();
        // Assigning by key lets a repeated key overwrite the earlier value, in line with
        // JSONMember.
        for (const auto& m : v.GetObject())
            out[std::string(m.name.GetString(), m.name.GetStringLength())] = asLibrary(m.value);
        return out;
    }
    }
    return nullptr;
}

// nested(2, '[', ']') gives [[]]. This works for arrays only: an object needs a key before its
// inner value, so the tests build nested objects in loops of their own.
std::string nested(int levels, char open, char close) {
    return std::string(static_cast<std::size_t>(levels), open) + std::string(static_cast<std::size_t>(levels), close);
}

TEST(ReadJSON, Table) {
    // U+FFFD in UTF-8. In the overlong form and the encoded surrogate below each bad byte gets its
    // own: C0 AF gives two, ED A0 80 three.
    const std::string fffd = "\xEF\xBF\xBD";
    // Among the wanted values json{x} is the array [x], while a list of pairs led by strings, such
    // as json{{"t", x}}, becomes an object.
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
        {"raw control character in a string", "[\"a\tb\"]", true, {}},
        {"NUL byte after the value", std::string("{}\0x", 4), true, {}},
        {"NUL byte in a string", std::string("[\"a\0\"]", 6), true, {}},
        {"escaped NUL is kept", R"(["a\u0000b"])", false, json{std::string("a\0b", 3)}},
        {"leading zero", "[01]", true, {}},
        {"comment", "[1] // x", true, {}},
        {"trailing comma", "[1,]", true, {}},
        {"numbers", "[-1, 18446744073709551615, 1.0, 1e2]", false, json::parse("[-1, 18446744073709551615, 1.0, 1e2]")},
        {"at the depth bound", nested(MaxJSONDepth, '[', ']'), false, json::parse(nested(MaxJSONDepth, '[', ']'))},
        {"one level past the bound", nested(MaxJSONDepth + 1, '[', ']'), true, {}},
        {"objects past the bound",
         [] {
             std::string s;
             // Counting from 0 to MaxJSONDepth inclusive opens one object more than the bound
             // allows. The same number of closing braces follows, so depth is the only reason to
             // refuse the text.
             for (int i = 0; i <= MaxJSONDepth; ++i) s += "{\"a\":";
             return s + "1" + std::string(MaxJSONDepth + 1, '}');
         }(),
         true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = ReadJSON(c.in);
        // ASSERT leaves the test on a mismatch, so the dereference below is not reached with a
        // null document.
        ASSERT_EQ(doc == nullptr, c.discarded) << (doc ? asLibrary(*doc).dump() : "discarded");
        if (!c.discarded) {
            EXPECT_EQ(asLibrary(*doc), c.want) << asLibrary(*doc).dump();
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
        EXPECT_EQ(ReadJSON(deep), nullptr) << open;
        // Here the deep part starts at the second level, so the refusal comes while an outer
        // object with a member is already open.
        EXPECT_EQ(ReadJSON("{\"report\":" + deep + "}"), nullptr) << open;
    }
}

TEST(JSONMember, LastOfRepeatedKeysAndTypedReads) {
    // The two values of "a" differ in type, so taking the first would show as a missing string.
    // "big" is valid JSON but exceeds the signed range.
    const auto doc = ReadJSON(R"({"a":1,"a":"two","n":-5,"big":18446744073709551615,"f":1.5,"s":"x"})");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(JSONString(JSONMember(doc.get(), "a")), "two");
    EXPECT_EQ(JSONInt64(JSONMember(doc.get(), "n")), -5);
    EXPECT_EQ(JSONInt64(JSONMember(doc.get(), "big")), std::nullopt);
    EXPECT_EQ(JSONInt64(JSONMember(doc.get(), "f")), std::nullopt);
    EXPECT_EQ(JSONInt64(JSONMember(doc.get(), "s")), std::nullopt);
    EXPECT_EQ(JSONString(JSONMember(doc.get(), "n")), std::nullopt);
    EXPECT_EQ(JSONMember(doc.get(), "missing"), nullptr);
    // "s" holds a string, not an object. A lookup inside it, or inside null, gives null, so
    // lookups can be chained without a check at each step.
    EXPECT_EQ(JSONMember(JSONMember(doc.get(), "s"), "x"), nullptr);
    EXPECT_EQ(JSONMember(nullptr, "a"), nullptr);
}

}  // namespace
}  // namespace vadrelo::parse
