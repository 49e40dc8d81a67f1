#pragma once

// One look at a text before it is scrubbed: does the sanitiser's cleaning leave it as it
// is, and may composing change it.

#include <string_view>

namespace vadrelo::privacy {

struct TextScan {
    bool clean = true;        // model::cleanText gives the text back unchanged
    bool mayCompose = false;  // parse::unicode::MayCompose of the text; told only when clean
};

TextScan ScanText(std::string_view s);

}  // namespace vadrelo::privacy
