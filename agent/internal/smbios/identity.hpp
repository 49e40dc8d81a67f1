// Judgement of identity texts that firmware makers fill (or leave unfilled).
#pragma once

#include <initializer_list>
#include <string_view>

namespace vadrelo::smbios {

// True for an empty text, a known fill-in text ("To Be Filled By O.E.M.") or a run of one
// repeated byte ("00000000", "........").
bool IsPlaceholder(std::string_view text);

// True when any of the texts names a virtual machine or hypervisor.
bool IsVirtual(std::initializer_list<std::string_view> texts);

}  // namespace vadrelo::smbios
