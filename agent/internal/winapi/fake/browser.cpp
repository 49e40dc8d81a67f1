// Opening an address on the installed fake machine.
#include "winapi/browser.hpp"

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {

bool OpenURL(std::string_view url) { return fake::Installed().browser.Open(std::string(url)); }

}  // namespace vadrelo::winapi
