/*
 * Looks for the text by a linear scan, so an empty set matches nothing.
 */
#include "model/value_sets.hpp"

#include <algorithm>

namespace vadrelo::model {

bool InEnum(std::string_view text, ValueSet set) { return std::find(set.begin(), set.end(), text) != set.end(); }

}  // namespace vadrelo::model
