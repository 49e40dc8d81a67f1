#include "model/value_sets.hpp"

#include <algorithm>
#include <string>

namespace vadrelo::model {

bool InEnum(std::string_view text, ValueSet set) { return std::find(set.begin(), set.end(), text) != set.end(); }

std::string enumOr(std::string_view text, ValueSet set, std::string_view fallback) {
    return std::string(InEnum(text, set) ? text : fallback);
}

}  // namespace vadrelo::model
