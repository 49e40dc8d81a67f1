// The console calls under Console (internal to the platform layer): implemented over Win32 in
// console_windows.cpp and by the fake console natively, so that the rules in console.cpp are
// the same for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "winapi/console.hpp"

namespace vadrelo::winapi::raw {

struct ScreenInfo {
    std::uint16_t attrs = 0;
    int width = 0;
};

std::uintptr_t stdOutput();
std::uintptr_t stdInput();
bool isConsole(std::uintptr_t handle);
std::optional<ScreenInfo> screenInfo(std::uintptr_t handle);
bool writeConsole(std::uintptr_t handle, std::string_view utf8);
void setAttributes(std::uintptr_t handle, std::uint16_t attrs);
// Number of processes attached to the console; absent when the system cannot tell.
std::optional<unsigned> attachedProcesses();
void flushInput(std::uintptr_t handle);
void setTitle(std::string_view utf8);
void readLine(std::uintptr_t handle);
// Standard output or error: a console is written as text in UTF-16, anything else gets the
// UTF-8 bytes. 0, or the system's error code when the write failed or fell short.
std::uint32_t writeStream(Stream stream, std::string_view bytes);

}  // namespace vadrelo::winapi::raw
