// Decoding of text files and UTF-16 byte strings whose encoding is not reliably declared,
// and small text fixes of registry values.
#pragma once

#include <string>
#include <string_view>

namespace vadrelo::parse {

// A text file as UTF-8: byte-order marks for UTF-8 and both UTF-16 orders, UTF-16LE
// without a mark, valid UTF-8 as is, otherwise Latin-1 for every byte that does not
// start a valid UTF-8 sequence.
std::string DecodeText(std::string_view bytes);

// Windows 11 still calls itself "Windows 10" in ProductName: fixed from build 22000 on.
std::string FixProductName(std::string_view name, int major, int build);

// "cs" + "CZ" -> "cs-CZ"; empty when the language is empty.
std::string LangTag(std::string_view language, std::string_view country);

}  // namespace vadrelo::parse
