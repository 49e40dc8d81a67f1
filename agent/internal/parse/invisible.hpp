// Characters that show nothing yet sit inside a text: format characters (soft hyphen,
// zero-width spaces and joiners, word joiner, invisible operators, byte-order mark, bidi
// marks, embeddings, overrides and isolates), the Mongolian vowel separator, the Hangul
// filler and the tag characters. They can split a name so that no match sees it, and turn
// a line around on screen, so the document's and the console's cleaning drop them alike.
#pragma once

namespace vadrelo::parse::unicode {

bool IsInvisible(char32_t c);

}  // namespace vadrelo::parse::unicode
