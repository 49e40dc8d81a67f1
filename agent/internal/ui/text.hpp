// Text shaping for the console: untrusted or long texts made safe and readable.
// All lengths count code points, not bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::ui {

// Drops invalid UTF-8, control and invisible characters, trims, and shortens to max code points
// with a closing "…" (max 0 never shortens).
std::string Clean(std::string_view text, int max);

// Clean, with every run of white space (line ends included) collapsed to one space.
std::string OneLine(std::string_view text, int max);

// Typographic punctuation, arrows, check marks and special spaces replaced by ASCII for
// consoles of older Windows; Czech and Slovak letters stay.
std::string Simplify(std::string_view text);

// Greedy word wrap to width (at least 8); paragraphs split at "\n", a paragraph without words
// gives one empty line, an over-long word stands alone.
std::vector<std::string> Wrap(std::string_view text, int width);

}  // namespace vadrelo::ui
