// Opening an address in the user's default web browser.
#pragma once

#include <string_view>

namespace vadrelo::winapi {

// ShellExecuteW "open" on the address; true when the shell accepted it. False when the
// shell function is missing.
bool OpenURL(std::string_view url);

}  // namespace vadrelo::winapi
