/*
 * Tests the console printer against a simulated Windows console. ConsoleFacts sets what the
 * console looks like, a ConsoleMachine built from it stands in for the real one, and New then
 * yields the Printer under test. New is not handed the machine, so the machine has to exist first.
 * Record returns what reached the screen, stdout, stderr and the title, with colour changes shown
 * as hex marks such as {1C}.
 */
#include "ui/printer.hpp"

#include <gtest/gtest.h>

#include "winapi/fake/console_machine.hpp"

namespace vadrelo::ui {
namespace {

using winapi::fake::ConsoleFacts;
using winapi::fake::ConsoleMachine;

// The attribute byte holds the background in its high four bits and the text colour in the low
// four, so 0x07 is grey on black.
ConsoleFacts console(int width = 80, std::uint16_t attrs = 0x07) {
    ConsoleFacts f;
    f.outIsConsole = true;
    f.inIsConsole = true;
    f.width = width;
    f.attrs = attrs;
    return f;
}

// The usable width is one column less than the window, held between 40 and 78: 50 gives 49, 30 is
// raised to 40 and 120 is lowered to 78. Width 1, redirected output, missing screen information
// and a document on stdout give 78.
TEST(Printer, WidthRules) {
    struct Case {
        const char* name;
        ConsoleFacts facts;
        bool jsonToStdout;
        int want;
    } cases[] = {
        {"120 columns", console(120), false, 78},
        {"79 columns", console(79), false, 78},
        {"50 columns", console(50), false, 49},
        {"41 columns", console(41), false, 40},
        {"30 columns", console(30), false, 40},
        {"width 1", console(1), false, 78},
        {"redirected", ConsoleFacts{}, false, 78},
        {"no screen info",
         [] {
             auto f = console(50);
             f.screenInfo = false;
             return f;
         }(),
         false, 78},
        {"document on stdout", console(50), true, 78},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleMachine sc(c.facts);
        EXPECT_EQ(New(c.jsonToStdout).Width, c.want);
    }
}

TEST(Printer, RedirectedOutputIsPlainWithCrLf) {
    ConsoleMachine sc;
    Printer p = New(false);
    p.Line(Color::Bad, "chyba\ndruhá");
    p.Print(Color::Good, "ok");
    p.Blank();
    p.SetTitle("titulek");
    const auto r = sc.Record();
    EXPECT_EQ(r.out, "chyba\r\ndruhá\r\nok\r\n");
    EXPECT_EQ(r.screen, "");
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(r.err, "");
}

// Only the low four bits change: with 0x1F, Bad writes 0x1C and the reset restores 0x1F. Plain or
// empty text gets no marks.
TEST(Printer, ColoursKeepTheBackground) {
    ConsoleMachine sc(console(80, 0x1F));
    Printer p = New(false);
    p.Print(Color::Bad, "a");
    p.Print(Color::Dim, "b");
    p.Print(Color::Plain, "c");
    p.Print(Color::Strong, "");
    p.Line(Color::Accent, "d");
    EXPECT_EQ(sc.Record().screen, "{1C}a{1F}{18}b{1F}c{1B}d{1F}\r\n");
    EXPECT_EQ(sc.Record().out, "");
}

// Bad on 0xC0 would be 0xCC, red on red, so that change is left out; the reset mark {C0} still
// follows the text.
TEST(Printer, ColourOfTheBackgroundIsNotSet) {
    ConsoleMachine sc(console(80, 0xC0));  // bright red background
    Printer p = New(false);
    p.Print(Color::Bad, "x");
    p.Print(Color::Good, "y");
    EXPECT_EQ(sc.Record().screen, "x{C0}{CA}y{C0}");
}

TEST(Printer, DocumentOnStdoutSendsTextToStderrWithoutColours) {
    ConsoleMachine sc(console(50));
    Printer p = New(true);
    p.Line(Color::Bad, "zpráva");
    p.SetTitle("t");
    const auto r = sc.Record();
    EXPECT_EQ(r.err, "zpráva\r\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.screen, "");
    EXPECT_EQ(r.title, "");
}

TEST(Printer, HangingIndentsContinuationLines) {
    ConsoleMachine sc;
    Printer p = New(false);
    // The prefix takes 6 of these 40 columns and later lines are indented by the same 6. The first
    // line holds 32 code points; adding " aby" would make 36, past the 34 that are left.
    p.Width = 40;
    p.Hanging(Color::Strong, "    - ", Color::Plain,
              "Tento text je dost dlouhý na to, aby se musel zalomit do několika řádků.");
    EXPECT_EQ(sc.Record().out,
              "    - Tento text je dost dlouhý na to,\r\n"  // 34 columns after the prefix
              "      aby se musel zalomit do několika\r\n"
              "      řádků.\r\n");
}

// An empty text still gives one line with its indent or prefix, and an empty paragraph between two
// others is indented too.
TEST(Printer, IndentedAndEmptyTexts) {
    ConsoleMachine sc;
    Printer p = New(false);
    p.Width = 40;
    p.Indented(Color::Plain, 6, "");
    p.Hanging(Color::Plain, "1. ", Color::Plain, "");
    p.Indented(Color::Plain, 2, "a\n\nb");
    EXPECT_EQ(sc.Record().out, "      \r\n1. \r\n  a\r\n  \r\n  b\r\n");
}

TEST(Printer, SimpleReplacesTypography) {
    ConsoleMachine sc;
    Printer p = New(false);
    p.Simple = true;
    p.Hanging(Color::Plain, "• ", Color::Plain, "„Připojuji se“… – hned");
    p.Simple = false;
    p.Line(Color::Plain, "„ok“…");
    EXPECT_EQ(sc.Record().out, "* \"Připojuji se\"... - hned\r\n„ok“…\r\n");
}

TEST(Printer, Rule) {
    ConsoleMachine sc;
    Printer p = New(false);
    p.Width = 42;
    p.Rule(Color::Dim);
    EXPECT_EQ(sc.Record().out, std::string(42, '=') + "\r\n");
}

TEST(Printer, TitleOnConsole) {
    ConsoleMachine sc(console());
    New(false).SetTitle("Vadrelo – kontrola počítače");
    EXPECT_EQ(sc.Record().title, "Vadrelo – kontrola počítače");
}

// The window counts as owned when output is a console, the process list can be read and one
// process is attached. A command prompt that started the program makes two.
TEST(Printer, OwnsWindow) {
    struct Case {
        const char* name;
        bool outIsConsole, listFound;
        unsigned processes;
        bool want;
    } cases[] = {
        {"double-click", true, true, 1, true},
        {"command prompt", true, true, 2, false},
        {"no process list", true, false, 1, false},
        {"piped", false, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleFacts f = console();
        f.outIsConsole = c.outIsConsole;
        f.processListFound = c.listFound;
        f.attachedProcesses = c.processes;
        ConsoleMachine sc(f);
        EXPECT_EQ(New(false).OwnsWindow(), c.want);
        EXPECT_EQ(New(true).OwnsWindow(), c.want);  // asks the console afresh
    }
}

// WaitEnter discards pending input once and reads one line. The simulated discard is counted but
// leaves the queue as it is, so "rest" is still there afterwards.
TEST(Printer, WaitEnterReadsOneLineFromConsoleInput) {
    ConsoleFacts f = console(80, 0x07);
    f.input = "\r\nrest\r\n";
    ConsoleMachine sc(f);
    New(false).WaitEnter("Stiskněte Enter.");
    const auto r = sc.Record();
    EXPECT_EQ(r.screen, "\r\n{08}Stiskněte Enter.{07}\r\n");
    EXPECT_EQ(r.discards, 1);
    EXPECT_EQ(r.lineReads, 1);
    EXPECT_EQ(r.input, "rest\r\n");
}

// Output is still a console here; redirected input alone is enough to skip both the discard and
// the read.
TEST(Printer, WaitEnterReturnsAtOnceWithoutConsoleInput) {
    ConsoleFacts f = console();
    f.inIsConsole = false;
    ConsoleMachine sc(f);
    New(false).WaitEnter("x");
    EXPECT_EQ(sc.Record().lineReads, 0);
    EXPECT_EQ(sc.Record().discards, 0);
}

}  // namespace
}  // namespace vadrelo::ui
