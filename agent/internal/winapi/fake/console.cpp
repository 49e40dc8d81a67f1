#include "winapi/fake/console.hpp"

#include <cstdio>
#include <utility>

#include "winapi/console_raw.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::winapi::fake {

namespace {

constexpr std::uintptr_t kOut = 0x11;
constexpr std::uintptr_t kIn = 0x22;

template <class F>
auto withState(F&& f) {
    return Installed().console.With(std::forward<F>(f));
}

}  // namespace

}  // namespace vadrelo::winapi::fake

namespace vadrelo::winapi::raw {

using State = fake::Console::State;

std::uintptr_t stdOutput() { return fake::kOut; }
std::uintptr_t stdInput() { return fake::kIn; }

bool isConsole(std::uintptr_t handle) {
    return fake::withState([&](State* s) {
        if (!s) return false;
        return handle == fake::kOut ? s->facts.outIsConsole : handle == fake::kIn && s->facts.inIsConsole;
    });
}

std::optional<ScreenInfo> screenInfo(std::uintptr_t) {
    return fake::withState([](State* s) -> std::optional<ScreenInfo> {
        if (!s || !s->facts.screenInfo) return std::nullopt;
        return ScreenInfo{s->facts.attrs, s->facts.width};
    });
}

bool writeConsole(std::uintptr_t, std::string_view utf8) {
    return fake::withState([&](State* s) {
        if (!s) return false;
        s->record.screen.append(utf8);
        return true;
    });
}

void setAttributes(std::uintptr_t, std::uint16_t attrs) {
    fake::withState([&](State* s) {
        if (!s) return;
        char tag[8];
        std::snprintf(tag, sizeof tag, "{%02X}", static_cast<unsigned>(attrs));
        s->record.screen += tag;
    });
}

std::optional<unsigned> attachedProcesses() {
    return fake::withState([](State* s) -> std::optional<unsigned> {
        if (!s || !s->facts.processListFound) return std::nullopt;
        return s->facts.attachedProcesses;
    });
}

void flushInput(std::uintptr_t) {
    fake::withState([](State* s) {
        if (s) ++s->record.discards;
    });
}

void setTitle(std::string_view utf8) {
    fake::withState([&](State* s) {
        if (s) s->record.title = std::string(utf8);
    });
}

void readLine(std::uintptr_t) {
    fake::withState([](State* s) {
        if (!s) return;
        std::string& in = s->facts.input;
        const auto nl = in.find('\n');
        in.erase(0, nl == std::string::npos ? in.size() : nl + 1);
        ++s->record.lineReads;
    });
}

std::uint32_t writeStream(Stream stream, std::string_view bytes) {
    constexpr std::uint32_t diskFull = 112, writeFault = 29;
    const std::optional<std::uint32_t> captured = fake::withState([&](State* s) -> std::optional<std::uint32_t> {
        if (!s) return std::nullopt;
        if (stream == Stream::Output && s->facts.outputWritesFail) return diskFull;
        (stream == Stream::Output ? s->record.out : s->record.err).append(bytes);
        return 0;
    });
    if (captured) return *captured;
    std::FILE* f = stream == Stream::Output ? stdout : stderr;
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 ? 0 : writeFault;
}

}  // namespace vadrelo::winapi::raw
