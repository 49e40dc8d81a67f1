// Loading registry export files (.reg) into a fake registry: the same files that Wine's
// `reg import` reads, so native fakes and Wine prefixes are seeded alike.
//
// Accepted: the "REGEDIT4" and "Windows Registry Editor Version 5.00" headers; UTF-16LE
// files with a byte order mark, or 8-bit files holding ASCII only (Wine reads 8-bit files in
// the ANSI code page, so other bytes would not mean the same there); [key] and [-key];
// "name"= and @= with "text", dword:, hex:, hex(N): and - (delete); hex lines continued with a
// trailing backslash; comments starting with ";".
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "winapi/fake/registry.hpp"

namespace vadrelo::winapi::fake {

// Applies the file's content; an error names the line. Keys before the faulty line stay.
base::Status<> ImportReg(FakeRegistry& registry, std::string_view bytes);

base::Status<> ImportRegFile(FakeRegistry& registry, const std::string& path);

// Every *.reg file of a folder, in name order.
base::Status<> ImportRegDir(FakeRegistry& registry, const std::string& dir);

}  // namespace vadrelo::winapi::fake
