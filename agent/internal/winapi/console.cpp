/*
 * Decides what each console operation may do and leaves the system calls to the functions in raw.
 * OpenConsole probes both handles once; the methods then work from that snapshot and do nothing
 * when the handle they need is no console. Colours also need the attributes read at the start,
 * which supply both the background and the value to restore.
 */
#include "winapi/console.hpp"

#include "winapi/console_raw.hpp"

namespace vadrelo::winapi {
namespace {

// GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE, which is
// -1, on failure.
bool valid(std::uintptr_t h) { return h != 0 && h != static_cast<std::uintptr_t>(-1); }

}  // namespace

Console OpenConsole() {
    Console c;
    c.out = raw::stdOutput();
    c.in = raw::stdInput();
    c.outIsCon = valid(c.out) && raw::isConsole(c.out);
    c.inIsCon = valid(c.in) && raw::isConsole(c.in);
    if (c.outIsCon) {
        if (auto info = raw::screenInfo(c.out)) {
            c.attrs = info->attrs;
            c.hasAttrs = true;
            c.width = info->width;
        }
    }
    return c;
}

bool Console::Write(std::string_view text) const {
    if (!outIsCon) return false;
    raw::writeConsole(out, text);
    // True tells that output is a console; the raw call's own result is not passed on.
    return true;
}

void Console::SetColor(int color) const {
    if (!outIsCon || !hasAttrs) return;
    const auto fg = static_cast<std::uint16_t>(color & 0x0F);
    if (fg == ((attrs >> 4) & 0x0F)) return;  // text in the background colour would be invisible
    // Attributes 0x2F with colour 12 give 0x20 | 0x0C = 0x2C.
    raw::setAttributes(out, static_cast<std::uint16_t>((attrs & ~0x0F) | fg));
}

void Console::ResetColor() const {
    if (outIsCon && hasAttrs) raw::setAttributes(out, attrs);
}

bool Console::OwnsWindow() const {
    if (!outIsCon) return false;
    const auto n = raw::attachedProcesses();
    return n && *n == 1;
}

void Console::DiscardInput() const {
    if (inIsCon) raw::flushInput(in);
}

void Console::SetTitle(std::string_view text) const {
    if (outIsCon) raw::setTitle(text);
}

void Console::ReadLine() const {
    if (inIsCon) raw::readLine(in);
}

base::Status<> WriteStream(Stream stream, std::string_view bytes) {
    const std::uint32_t code = raw::writeStream(stream, bytes);
    if (code == 0) return {};
    return PathError("write", stream == Stream::Output ? "standard output" : "standard error", code);
}

}  // namespace vadrelo::winapi
