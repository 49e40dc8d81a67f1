#pragma once

// One look at a text before it is scrubbed: does the sanitiser's cleaning leave it as it
// is, may composing change it, and which of the bytes that start the scrubber's slower
// searches it holds.

#include <string_view>

namespace vadrelo::privacy {

struct TextScan {
    bool clean = true;        // model::cleanText gives the text back unchanged
    bool mayCompose = false;  // parse::unicode::MayCompose of the text; told only when clean
    // Whether the text may hold "%" and "$"; false only when known, and only when clean.
    bool percent = true;
    bool dollar = true;
};

TextScan ScanText(std::string_view s);

}  // namespace vadrelo::privacy
