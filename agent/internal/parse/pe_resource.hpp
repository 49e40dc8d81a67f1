// The version resource of a Windows executable or library, found by walking the resource
// directory of its file image: the file is read once, and a file that is not an image is
// recognised from its first bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vadrelo::parse {

// The largest version resource taken.
inline constexpr std::size_t MaxVersionResourceBytes = 8 * 1024 * 1024;

// Bytes a caller reads first to tell an image from other files.
inline constexpr std::size_t ImageHeadBytes = 1024;

// Whether head (the file's first bytes) can start a PE image: "MZ", and the PE signature where
// the DOS header points when that lies inside head.
bool MayBeImage(std::string_view head);

// The version resource (type 16, name 1, the language-neutral entry or else the first one)
// of a PE image as stored in its file; nullopt when there is none or the image is malformed.
// Every offset is checked against the file.
std::optional<std::string_view> VersionResource(std::string_view file);

}  // namespace vadrelo::parse
