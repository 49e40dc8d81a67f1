#include "run.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

#include "version.hpp"
#include "winapi/fake/console_machine.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::main {
namespace {

using winapi::fake::ConsoleFacts;
using winapi::fake::ConsoleMachine;

collect::Preflight preflight(std::string family = "11", std::string locale = "cs") {
    collect::Preflight p;
    p.OSFamily = std::move(family);
    p.Locale = std::move(locale);
    return p;
}

ConsoleFacts doubleClicked() {
    ConsoleFacts f;
    f.outIsConsole = f.inIsConsole = true;
    f.attachedProcesses = 1;
    f.input = "\r\n";
    return f;
}

// What the guided run saw.
struct Seen {
    bool called = false;
    std::string lang;
    options opts;
    bool simple = false;
};

std::function<int(app&)> recorder(Seen& seen, int code = 0) {
    return [&seen, code](app& a) {
        seen.called = true;
        seen.lang = a.lang;
        seen.opts = a.opts;
        seen.simple = a.p.Simple;
        a.p.Line(ui::Color::Plain, "run");
        return code;
    };
}

const char* kUsageCs =
    "Použití: vadrelo-agent [volby]\r\n"
    "  -debug\r\n"
    "      vypisovat podrobnosti pro technika\r\n"
    "  -lang cs|sk\r\n"
    "      jazyk zprávy: cs nebo sk (výchozí podle jazyka Windows)\r\n"
    "  -no-browser\r\n"
    "      neotvírat zprávu v internetovém prohlížeči\r\n"
    "  -offline\r\n"
    "      jen zkontrolovat a uložit nebo vypsat výsledky, nic neodesílat\r\n"
    "  -out file.json\r\n"
    "      uložit výsledky kontroly také do tohoto souboru (JSON)\r\n"
    "  -server http://...\r\n"
    "      adresa služby (http:// nebo https://)\r\n"
    "  -version\r\n"
    "      vypsat verzi a skončit\r\n";

TEST(Run, VersionRequestPrintsOnlyTheVersionLine) {
    for (const auto& args : {std::vector<std::string>{"-version"}, {"-x", "foo", "--version"}}) {
        SCOPED_TRACE(args.back());
        ConsoleMachine sc(doubleClicked());
        Seen seen;
        EXPECT_EQ(runWith(preflight(), args, recorder(seen)), 0);
        const auto r = sc.Record();
        EXPECT_EQ(r.out, versionLine() + "\n");
        EXPECT_EQ(r.screen, "");
        EXPECT_EQ(r.lineReads, 0);  // no wait for Enter
        EXPECT_FALSE(seen.called);
    }
}

TEST(Run, VersionWithValueIsAnOrdinaryFlag) {
    ConsoleMachine sc;
    Seen seen;
    EXPECT_EQ(runWith(preflight(), {"-version=true"}, recorder(seen, 0)), 0);
    EXPECT_TRUE(seen.called);
    EXPECT_TRUE(seen.opts.version);
    EXPECT_EQ(sc.Record().out, "run\r\n");
}

TEST(Run, CommandLineMistakes) {
    struct Case {
        std::vector<std::string> args;
        std::string locale;
        int code;
        std::string out;
    } cases[] = {
        {{"-h"}, "cs", 0, kUsageCs},
        {{"-x"}, "cs", 2, std::string("Podrobnost pro technika: flag provided but not defined: -x\r\n") + kUsageCs},
        {{"foo"}, "cs", 2, std::string("Podrobnost pro technika: unexpected argument \"foo\"\r\n") + kUsageCs},
        {{"-out"}, "sk", 2, "Podrobnosť pre technika: flag needs an argument: -out\r\n"},
        {{"-lang", "en"}, "cs", 2, "Neznámý jazyk „en“. Použijte cs nebo sk.\r\n"},
        {{"-lang", "en"}, "sk", 2, "Neznámy jazyk „en“. Použite cs alebo sk.\r\n"},
        {{"-lang", " \n x\ty "}, "cs", 2, "Neznámý jazyk „x y“. Použijte cs nebo sk.\r\n"},
        {{"-lang", std::string(60, 'q')},
         "cs",
         2,
         "Neznámý jazyk „" + std::string(39, 'q') + "…“. Použijte cs nebo sk.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ConsoleMachine sc;
        Seen seen;
        EXPECT_EQ(runWith(preflight("11", c.locale), c.args, recorder(seen)), c.code);
        EXPECT_FALSE(seen.called);
        const auto out = sc.Record().out;
        EXPECT_EQ(out.substr(0, c.out.size()), c.out);
        if (c.out.find("Použití") != std::string::npos) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(Run, LanguageChoice) {
    struct Case {
        std::vector<std::string> args;
        std::string locale, want;
    } cases[] = {
        {{}, "cs", "cs"},
        {{}, "sk", "sk"},
        {{}, "SK-sk", "sk"},
        {{}, "en", "cs"},
        {{"-lang= SK "}, "cs", "sk"},
        {{"-lang", "Cs"}, "sk", "cs"},
        {{"-lang", "\tsk\n"}, "cs", "sk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + " locale " + c.locale);
        ConsoleMachine sc;
        Seen seen;
        EXPECT_EQ(runWith(preflight("10", c.locale), c.args, recorder(seen)), 0);
        EXPECT_EQ(seen.lang, c.want);
    }
}

TEST(Run, SimplePunctuationBeforeWindows10) {
    struct Case {
        std::string family;
        bool simple;
    } cases[] = {{"11", false}, {"10", false},    {"8.1", true},     {"7", true},
                 {"xp", true},  {"server", true}, {"unknown", true}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        ConsoleMachine sc;
        Seen seen;
        runWith(preflight(c.family), {}, recorder(seen));
        EXPECT_EQ(seen.simple, c.simple);
    }
}

TEST(Run, PrinterUsesStderrOnlyWhenTheDocumentGoesToStdout) {
    struct Case {
        std::vector<std::string> args;
        bool toStderr;
    } cases[] = {
        {{"-offline"}, true},
        {{"-offline", "-out", "x.json"}, false},
        {{}, false},
        {{"-out", "x.json"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ConsoleMachine sc;
        Seen seen;
        runWith(preflight(), c.args, recorder(seen));
        EXPECT_EQ(sc.Record().err, c.toStderr ? "run\r\n" : "");
        EXPECT_EQ(sc.Record().out, c.toStderr ? "" : "run\r\n");
    }
    ConsoleMachine sc;  // a parse error never sends the listing to stderr
    Seen seen;
    EXPECT_EQ(runWith(preflight(), {"-offline", "-x"}, recorder(seen)), 2);
    EXPECT_EQ(sc.Record().err, "");
}

TEST(Run, FailureHandlerReportsAndExitsOne) {
    struct Case {
        const char* name;
        std::function<int(app&)> guided;
        std::string detail;
    } cases[] = {
        {"std exception", [](app&) -> int { throw std::runtime_error("boom 100%"); }, "boom 100%"},
        {"other", [](app&) -> int { throw 42; }, "unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleMachine sc;
        EXPECT_EQ(runWith(preflight("11", "sk"), {}, c.guided), 1);
        EXPECT_EQ(sc.Record().out,
                  "\r\nProgram narazil na nečakanú chybu. Skúste ho, prosím, spustiť znova.\r\n"
                  "Podrobnosť pre technika: " +
                      c.detail + "\r\n");
    }
}

TEST(Run, OwnedWindowWaitsForEnterOnEveryExit) {
    struct Case {
        std::vector<std::string> args;
        std::function<int(app&)> guided;
        int code;
    } cases[] = {
        {{}, [](app&) { return 0; }, 0},
        {{}, [](app&) { return 3; }, 3},
        {{"-x"}, [](app&) { return 0; }, 2},
        {{"-h"}, [](app&) { return 0; }, 0},
        {{"-lang", "de"}, [](app&) { return 0; }, 2},
        {{}, [](app&) -> int { throw std::runtime_error("x"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + " code " + std::to_string(c.code));
        ConsoleMachine sc(doubleClicked());
        EXPECT_EQ(runWith(preflight(), c.args, c.guided), c.code);
        const auto r = sc.Record();
        EXPECT_EQ(r.lineReads, 1);
        EXPECT_NE(r.screen.find("Stiskněte klávesu Enter a okno se zavře."), std::string::npos) << r.screen;
    }
}

TEST(Run, CommandPromptDoesNotWait) {
    ConsoleFacts f = doubleClicked();
    f.attachedProcesses = 2;
    ConsoleMachine sc(f);
    EXPECT_EQ(runWith(preflight(), {"-x"}, [](app&) { return 0; }), 2);
    EXPECT_EQ(sc.Record().lineReads, 0);
    EXPECT_EQ(sc.Record().screen.find("Stiskněte"), std::string::npos);
}

TEST(Run, WholeProgramTakesTheLanguageFromThePreflight) {
    winapi::fake::FakeMachine machine;
    machine.system.uiLanguage = 0x041B;  // Slovak
    machine.console.Attach();
    winapi::fake::FakeMachineScope installed(machine);
    EXPECT_EQ(run({"-x"}), 2);
    const std::string out = machine.console.Record().out;
    EXPECT_EQ(out.rfind("Podrobnosť pre technika: flag provided but not defined: -x\r\n", 0), 0u) << out;
}

}  // namespace
}  // namespace vadrelo::main
