// All console output: coloured text, lines wrapped to the console width with hanging
// indentation, the window title and the final wait for Enter.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vadrelo::ui {

enum class Color { Plain = 0, Dim, Strong, Accent, Good, Warn, Bad };

// Where a printer's text goes.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void color(Color c) = 0;
    virtual bool ownsWindow() = 0;
    virtual void reset() = 0;
    virtual void setTitle(std::string_view text) = 0;
    virtual void waitEnter() = 0;
    virtual int width() = 0;  // 0 when unknown
    virtual void write(std::string_view text) = 0;
};

class Printer {
public:
    explicit Printer(std::unique_ptr<Backend> backend);

    int Width = 78;       // columns used for wrapping
    bool Simple = false;  // replace typographic characters (older consoles)

    // Text in the colour, no line end; Plain leaves the colours alone.
    void Print(Color c, std::string_view text);
    void Blank();
    void Line(Color c, std::string_view text);
    void Indented(Color c, int indent, std::string_view text);
    // The prefix before the first wrapped line, as many spaces before the others.
    void Hanging(Color prefixColor, std::string_view prefix, Color textColor, std::string_view text);
    void Rule(Color c);
    void SetTitle(std::string_view text);
    bool OwnsWindow();
    void WaitEnter(std::string_view prompt);

private:
    std::string shape(std::string_view text) const;

    std::unique_ptr<Backend> b_;
};

// The console printer. With jsonToStdout the text goes to standard error without a console
// (no colours, no title, default width) so that standard output carries only the document.
Printer New(bool jsonToStdout);

// The wrapping width for a console width: one less, 78 when unknown, kept within 40..78.
int WidthFor(int consoleWidth);

}  // namespace vadrelo::ui
