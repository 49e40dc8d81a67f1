/*
 * Carries out the raw console calls over Win32, with handles passed as integers and turned back
 * into HANDLEs at each call. Procedures fetched through proc may be missing; queries then answer
 * with an absent value and the other calls do nothing. Text for a console goes through
 * writeConsole as UTF-16 in chunks, and writeStream takes that path too unless its handle is
 * redirected.
 */
#include <windows.h>

#include <string>

#include "winapi/console_raw.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi::raw {
namespace {

HANDLE handle(std::uintptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

std::uintptr_t stdOutput() { return reinterpret_cast<std::uintptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)); }
std::uintptr_t stdInput() { return reinterpret_cast<std::uintptr_t>(GetStdHandle(STD_INPUT_HANDLE)); }

// GetConsoleMode fails on a handle that is no console, such as a file or pipe; the mode itself is
// not used.
bool isConsole(std::uintptr_t h) {
    DWORD mode = 0;
    return GetConsoleMode(handle(h), &mode) != 0;
}

std::optional<ScreenInfo> screenInfo(std::uintptr_t h) {
    auto fn = proc::GetConsoleScreenBufferInfo.Get();
    if (!fn) return std::nullopt;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!fn(handle(h), &info)) return std::nullopt;
    // Both window edges are inclusive, so columns 0 to 79 give 79 - 0 + 1 = 80.
    return ScreenInfo{info.wAttributes, info.srWindow.Right - info.srWindow.Left + 1};
}

bool writeConsole(std::uintptr_t h, std::string_view utf8) {
    const std::wstring w = Wide(utf8);
    static_assert(sizeof(wchar_t) == sizeof(std::uint16_t));
    const auto* units = reinterpret_cast<const std::uint16_t*>(w.data());
    std::size_t done = 0;
    while (done < w.size()) {
        const std::size_t chunk = ConsoleChunk(units + done, w.size() - done);
        DWORD written = 0;
        if (!WriteConsoleW(handle(h), w.data() + done, static_cast<DWORD>(chunk), &written, nullptr)) return false;
        // Some consoles report nothing (or nonsense) on success: count the whole chunk then.
        done += (written == 0 || written > chunk) ? chunk : written;
    }
    return true;
}

void setAttributes(std::uintptr_t h, std::uint16_t attrs) {
    if (auto fn = proc::SetConsoleTextAttribute.Get()) fn(handle(h), attrs);
}

std::optional<unsigned> attachedProcesses() {
    auto fn = proc::GetConsoleProcessList.Get();
    if (!fn) return std::nullopt;
    // Four entries are enough: when more processes are attached the call still returns their
    // number, and a failure returns 0, which OwnsWindow does not take for sole ownership.
    DWORD list[4] = {};
    return static_cast<unsigned>(fn(list, 4));
}

void flushInput(std::uintptr_t h) {
    if (auto fn = proc::FlushConsoleInputBuffer.Get()) fn(handle(h));
}

void setTitle(std::string_view utf8) {
    if (auto fn = proc::SetConsoleTitleW.Get()) fn(Wide(utf8).c_str());
}

// A line longer than the buffer takes several reads. End of input or a failed read ends the wait
// as well, and whatever follows the line feed in the same read is dropped.
void readLine(std::uintptr_t h) {
    char buf[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle(h), buf, sizeof buf, &got, nullptr) || got == 0) return;
        for (DWORD i = 0; i < got; ++i)
            if (buf[i] == '\n') return;
    }
}

std::uint32_t writeStream(Stream stream, std::string_view bytes) {
    // A failure that leaves no code of its own (a write of nothing) still reads as one.
    const auto failure = [] {
        const DWORD code = GetLastError();
        return code != 0 ? static_cast<std::uint32_t>(code) : std::uint32_t{ERROR_WRITE_FAULT};
    };
    HANDLE h = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    const auto id = reinterpret_cast<std::uintptr_t>(h);
    if (isConsole(id)) return writeConsole(id, bytes) ? 0 : failure();
    while (!bytes.empty()) {
        DWORD written = 0;
        // At most 1 MiB goes out per call, which also keeps the size within a DWORD.
        const DWORD n = static_cast<DWORD>(bytes.size() > (1u << 20) ? (1u << 20) : bytes.size());
        // Cleared so that a call that succeeds but writes nothing cannot report an older error;
        // failure() then falls back to ERROR_WRITE_FAULT.
        SetLastError(0);
        if (!WriteFile(h, bytes.data(), n, &written, nullptr) || written == 0) return failure();
        // A short write is no error: the loop goes on with the rest.
        bytes.remove_prefix(written);
    }
    return 0;
}

}  // namespace vadrelo::winapi::raw
