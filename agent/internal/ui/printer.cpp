#include "ui/printer.hpp"

#include <algorithm>

#include "ui/text.hpp"
#include "ui/utf8.hpp"

namespace vadrelo::ui {

int WidthFor(int consoleWidth) {
    int w = consoleWidth - 1;
    if (w <= 0) w = 78;
    return std::clamp(w, 40, 78);
}

Printer::Printer(std::unique_ptr<Backend> backend) : b_(std::move(backend)) { Width = WidthFor(b_->width()); }

std::string Printer::shape(std::string_view text) const { return Simple ? Simplify(text) : std::string(text); }

void Printer::Print(Color c, std::string_view text) {
    if (text.empty()) return;
    const std::string s = shape(text);
    if (c == Color::Plain) {
        b_->write(s);
        return;
    }
    b_->color(c);
    b_->write(s);
    b_->reset();
}

void Printer::Blank() { b_->write("\n"); }

void Printer::Line(Color c, std::string_view text) { Indented(c, 0, text); }

void Printer::Indented(Color c, int indent, std::string_view text) {
    Hanging(Color::Plain, std::string(static_cast<std::size_t>(std::max(indent, 0)), ' '), c, text);
}

void Printer::Hanging(Color prefixColor, std::string_view prefix, Color textColor, std::string_view text) {
    const std::string p = shape(prefix);
    const int plen = static_cast<int>(CodePoints(p));
    const auto lines = Wrap(shape(text), Width - plen);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0)
            Print(prefixColor, p);
        else
            Print(Color::Plain, std::string(static_cast<std::size_t>(plen), ' '));
        Print(textColor, lines[i]);
        Blank();
    }
}

void Printer::Rule(Color c) {
    Print(c, std::string(static_cast<std::size_t>(std::max(Width, 0)), '='));
    Blank();
}

void Printer::SetTitle(std::string_view text) { b_->setTitle(text); }

bool Printer::OwnsWindow() { return b_->ownsWindow(); }

void Printer::WaitEnter(std::string_view prompt) {
    Blank();
    Line(Color::Dim, prompt);
    b_->waitEnter();
}

}  // namespace vadrelo::ui
