// JSON form of the document: keys in declaration order, omission rules of each field, lists
// that are always written as [] when empty. Any text, invalid UTF-8 included, gives valid
// JSON (invalid bytes become U+FFFD).
#pragma once

#include <string>

#include "model/diagnostics.hpp"

namespace vadrelo::model {

// indent: two spaces per level (the offline file); otherwise compact (the upload). No line
// end is appended.
std::string ToJSON(const Diagnostics& doc, bool indent);

}  // namespace vadrelo::model
