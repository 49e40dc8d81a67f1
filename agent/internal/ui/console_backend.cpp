// The console backend: the Windows console when there is one, else plain writes.
#include <optional>
#include <string>

#include "ui/printer.hpp"
#include "winapi/console.hpp"

namespace vadrelo::ui {
namespace {

int attribute(Color c) {
    switch (c) {
    case Color::Dim: return 8;
    case Color::Strong: return 15;
    case Color::Accent: return 11;
    case Color::Good: return 10;
    case Color::Warn: return 14;
    case Color::Bad: return 12;
    case Color::Plain: break;
    }
    return -1;
}

class ConsoleBackend final : public Backend {
public:
    ConsoleBackend(std::optional<winapi::Console> con, winapi::Stream file) : con_(std::move(con)), file_(file) {}

    void color(Color c) override {
        const int a = attribute(c);
        if (con_ && a >= 0) con_->SetColor(a);
    }
    void reset() override {
        if (con_) con_->ResetColor();
    }
    bool ownsWindow() override { return winapi::OpenConsole().OwnsWindow(); }
    void setTitle(std::string_view text) override {
        if (con_) con_->SetTitle(text);
    }
    void waitEnter() override {
        const winapi::Console c = winapi::OpenConsole();
        if (!c.inIsCon) return;
        c.DiscardInput();
        c.ReadLine();
    }
    int width() override { return con_ ? con_->width : 0; }
    void write(std::string_view text) override {
        std::string s;
        s.reserve(text.size() + 8);
        for (char ch : text) {
            if (ch == '\n') s += '\r';
            s += ch;
        }
        if (con_ && con_->Write(s)) return;
        // Nowhere is left to tell of a failed message; the document's own write is checked.
        (void)winapi::WriteStream(file_, s);
    }

private:
    std::optional<winapi::Console> con_;
    winapi::Stream file_;
};

}  // namespace

Printer New(bool jsonToStdout) {
    if (jsonToStdout) return Printer(std::make_unique<ConsoleBackend>(std::nullopt, winapi::Stream::Error));
    return Printer(std::make_unique<ConsoleBackend>(winapi::OpenConsole(), winapi::Stream::Output));
}

}  // namespace vadrelo::ui
