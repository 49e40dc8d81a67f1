// The elevation of the installed fake machine.
#include "winapi/shell.hpp"

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {

Elevation IsElevated() { return fake::Installed().elevation; }

}  // namespace vadrelo::winapi
