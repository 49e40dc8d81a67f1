// JSON that comes from outside the program: service answers and browser files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace vadrelo::parse {

// Deeper than any answer or profile file we read. The parser keeps its own stack, so any
// nesting is read without recursion; the bound keeps the walks over the result short.
inline constexpr int MaxJSONDepth = 64;

using JSONValue = rapidjson::Value;
using JSONDocument = rapidjson::Document;

// The value of a JSON text, or nullptr when the text is not JSON or nests arrays and objects
// more than maxDepth levels. Text is decoded leniently: bytes that are not UTF-8 and escaped
// lone surrogates become U+FFFD instead of failing the whole text, so one bad string costs
// only its bad characters.
std::unique_ptr<JSONDocument> ReadJSON(std::string_view text, int maxDepth = MaxJSONDepth);

// The member of an object, the last one when the key repeats; nullptr when v is absent, no
// object, or lacks it.
const JSONValue* JSONMember(const JSONValue* v, std::string_view key);

// A string's bytes (they may hold NUL); nullopt for any other value.
std::optional<std::string_view> JSONString(const JSONValue* v);

// An integer that fits 64 signed bits; nullopt for fractions, larger numbers and the rest.
std::optional<int64_t> JSONInt64(const JSONValue* v);

// The text with every invalid UTF-8 sequence and every escaped unpaired surrogate replaced
// by U+FFFD; everything else is unchanged.
std::string LenientJSONText(std::string_view text);

}  // namespace vadrelo::parse
