// The well-formedness rules of XML 1.0 that the XML reader does not enforce: which
// characters may appear, which references are defined, and that nothing but markup and
// white space stands outside the one root element. A file breaking them is corrupt to the
// Task Scheduler, and so it is to us.
#pragma once

#include <string_view>

namespace vadrelo::parse {

// text: UTF-8. False at the first break of those rules; the reader checks the rest.
bool XMLWellFormed(std::string_view text);

}  // namespace vadrelo::parse
