/*
 * Builds an Error's full message, adding operation and path when Path is set.
 */
#include "base/error.hpp"

namespace vadrelo::base {

std::string Error::String() const {
    if (IsPathError()) return Op + " " + Path + ": " + Text;
    return Text;
}

}  // namespace vadrelo::base
