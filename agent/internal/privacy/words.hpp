#pragma once

#include <string_view>

namespace vadrelo::privacy {

// Built-in profile parents, each matched right after a drive letter.
inline constexpr std::string_view ProfileRoots[] = {":\\users", ":\\documents and settings", ":\\docume~1"};

// Lower-case words never taken for a user or computer name.
bool isGenericWord(std::string_view lowered);
// Folder names under a profile parent that belong to no person; name is compared trimmed
// and lower-cased.
bool isSpecialProfile(std::string_view name);

}  // namespace vadrelo::privacy
