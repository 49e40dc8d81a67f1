// Loading registry export files (.reg) into a fake registry: the same files that Wine's
// `reg import` reads, so native fakes and Wine prefixes are seeded alike.
//
// Accepted: the "REGEDIT4" and "Windows Registry Editor Version 5.00" headers; UTF-16LE
// files with a byte order mark, or 8-bit files holding ASCII only (Wine reads 8-bit files in
// the ANSI code page, so other bytes would not mean the same there); [key] and [-key];
// "name"= and @= with "text", dword:, hex:, hex(N): and - (delete); hex lines continued with a
// trailing backslash; comments starting with ";".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "winapi/fake/registry.hpp"

namespace vadrelo::winapi::fake {

// Applies the file's content; an error names the line. Keys before the faulty line stay.
std::optional<std::string> ImportReg(FakeRegistry& registry, std::string_view bytes);

std::optional<std::string> ImportRegFile(FakeRegistry& registry, const std::string& path);

// Every *.reg file of a folder, in name order.
std::optional<std::string> ImportRegDir(FakeRegistry& registry, const std::string& dir);

}  // namespace vadrelo::winapi::fake
