// The online run natively, against the reference service over loopback http, on the fake
// machine and console.

#include <gtest/gtest.h>

#include "api/reference_service_test.hpp"
#include "app.hpp"
#include "run.hpp"
#include "winapi/fake/browser.hpp"
#include "winapi/fake/console_machine.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::main {
namespace {

using winapi::fake::ConsoleFacts;

using Service = api::ReferenceService;

// Elevated is true here, so intro prints no administrator note. canOpenBrowser stands for what the
// system is able to do, apart from the -no-browser switch.
collect::Preflight preflight(bool canOpenBrowser = true) {
    collect::Preflight p;
    p.OSFamily = "10";
    p.Locale = "cs";
    p.ElevatedKnown = true;
    p.Elevated = true;
    p.CanOpenBrowser = canOpenBrowser;
    return p;
}

bool has(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// Line breaks of the wrapped output joined to single spaces.
std::string flat(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "\r\n") == 0) {
            // A space is added only after text that does not end with one: "a\r\n\r\nb" gives "a
            // b", and line breaks at the very start vanish.
            if (!out.empty() && out.back() != ' ') out += ' ';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The screen record without its "{XX}" attribute changes.
std::string plain(const std::string& screen) {
    std::string out;
    for (size_t i = 0; i < screen.size(); ++i) {
        // The length is tested before screen[i + 3] is read, so a "{" near the end is kept as
        // text. In "{0E}Tento" the jump by 3 and the loop's own step pass the four characters,
        // which leaves "Tento".
        if (screen[i] == '{' && i + 3 < screen.size() && screen[i + 3] == '}') {
            i += 3;
            continue;
        }
        out += screen[i];
    }
    return out;
}

class Online : public ::testing::Test {
protected:
    Online() : scope_(machine_) { machine_.files.AddDir("C:\\Out"); }

    int run(const Service& svc, std::vector<std::string> extra, bool canOpenBrowser = true) {
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not
        // compile in a function that returns int.
        EXPECT_FALSE(svc.url().empty()) << "the reference service did not start";
        std::vector<std::string> args = {"-server", svc.url()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runWith(preflight(canOpenBrowser), args, runOnline);
    }

    // Declared before scope_, which takes it in its constructor and must be destroyed first.
    winapi::fake::FakeMachine machine_;
    winapi::fake::FakeMachineScope scope_;
};

TEST_F(Online, FullRunOpensTheReportInTheBrowser) {
    Service svc({});
    machine_.console.Attach();
    machine_.browser = winapi::fake::Browser(true);
    EXPECT_EQ(run(svc, {"-out", "C:\\Out\\r.json"}), 0);
    const std::string out = machine_.console.Record().out;
    const std::string lead = "Kód této kontroly: ";
    size_t at = out.find(lead);
    ASSERT_NE(at, std::string::npos) << out;
    size_t end = out.find("\r\n", at);
    // The code comes from the service and is not known beforehand, so it is cut out of the output.
    // With a lead of 20 bytes found at 100 and the line end at 128, it is the 8 bytes from 120.
    const std::string code = out.substr(at + lead.size(), end - at - lead.size());
    // The code is put back into the expected text to check what surrounds it: an empty line before
    // the connect step and one on each side of the hint.
    EXPECT_TRUE(has(out, "\r\n\r\nPřipojuji se ke službě…\r\n" + lead + code +
                             "\r\n\r\nKód si poznamenejte pro případ, že budete potřebovat poradit.\r\n\r\n"))
        << out;
    EXPECT_TRUE(has(out, "Výsledky kontroly jsou uložené v souboru C:\\Out\\r.json\r\n")) << out;
    // The dot at the very end is printed by the callback of awaitReport, after the space that
    // follows the waiting message.
    EXPECT_TRUE(
        has(out, "Odesílám výsledky ke zpracování…\r\nPíšeme pro vás zprávu. Obvykle to trvá do jedné minuty… ."))
        << out;
    EXPECT_TRUE(has(out, "  ZPRÁVA O VAŠEM POČÍTAČI\r\n")) << out;
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(machine_.browser.Opened().size(), 1u);
    const std::string url = machine_.browser.Opened()[0];
    // The added slash ends the port number: without it an address on port 8000 would also match a
    // service on port 800.
    EXPECT_EQ(url.rfind(svc.url() + "/", 0), 0u) << url;
    // The address printed must be the very one handed to the browser. The two spaces before it are
    // the indent from showAddress.
    EXPECT_TRUE(has(out, "\r\n\r\nCelou zprávu si můžete přečíst i na této adrese (třeba v mobilu):\r\n  " + url +
                             "\r\nZprávu jsme vám otevřeli také v internetovém prohlížeči.\r\n"))
        << out;
    EXPECT_FALSE(has(out, "Podrobnost pro technika")) << out;
}

TEST_F(Online, BrowserStaysClosed) {
    // Each case breaks one of the three conditions in showAddress and keeps the other two
    // fulfilled. canOpen goes into the preflight, opens is the answer of the fake browser.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool canOpen;
        bool opens;
    } cases[] = {
        {"-no-browser", {"-no-browser"}, true, true},
        {"system cannot open one", {}, false, true},
        {"the shell refuses", {}, true, false},
    };
    Service svc({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine_.console.Attach();
        // A new browser for each case, so the number of opened addresses belongs to that case
        // alone.
        machine_.browser = winapi::fake::Browser(c.opens);
        EXPECT_EQ(run(svc, c.args, c.canOpen), 0);
        const std::string out = machine_.console.Record().out;
        EXPECT_TRUE(has(out, "Celou zprávu si můžete přečíst i na této adrese")) << out;
        EXPECT_FALSE(has(out, "otevřeli také")) << out;
        // Only the last case gets as far as the browser. The attempt is recorded although it is
        // refused, so 1 is expected there and 0 in the other two.
        EXPECT_EQ(machine_.browser.Opened().size(), c.canOpen && c.args.empty() ? 1u : 0u);
    }
}

TEST_F(Online, Failures) {
    // Messages for a 429 are expected in {0E}, the attribute for Color::Warn, and the other
    // failures in {0C}, the one for Color::Bad. The last case is no failure: the report is shown
    // with exit code 0, only its address is left out.
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        std::vector<std::string> args;
        int code;
        std::string colored;  // the start of the message with its colour
        std::string want;     // the whole text, wrapping and colours left out
        // Whether the report address must appear. It is false in all six cases, each for a run
        // that ends without an address to show.
        bool address;
    } cases[] = {
        {"machine limit",
         {"--rate-limit", "machine_limit"},
         {},
         1,
         "\r\n\r\n{0E}Tento počítač",
         "Tento počítač jste dnes už zkontrolovali několikrát. Další kontrolu zkuste prosím zítra.",
         false},
        {"rate limited with details",
         {"--rate-limit", "too_many", "--rate-limit-on", "diagnostics"},
         {"-debug"},
         1,
         "{0E}Z vašeho připojení",
         "Z vašeho připojení k internetu proběhlo v krátké době hodně kontrol. Zkuste to prosím později znovu. "
         "Podrobnost pro technika: HTTP 429 (too_many): ",
         false},
        {"upload refused",
         {"--redirect", "diagnostics"},
         {},
         1,
         "{0C}Výsledky se",
         "Výsledky se nepodařilo odeslat. Zkuste to prosím za chvíli znovu. "
         "Podrobnost pro technika: HTTP 302 (moved): the resource has moved",
         false},
        {"report failed",
         {"--report-failed"},
         {},
         1,
         "{0C}Zprávu se",
         "Zprávu se tentokrát nepodařilo připravit. Zkuste to prosím později znovu.",
         false},
        {"session unreadable",
         {"--oversized", "sessions"},
         {},
         1,
         "{0C}Nepodařilo se",
         "Nepodařilo se spojit se službou. Zkontrolujte prosím připojení k internetu a zkuste to znovu. "
         "Podrobnost pro technika: the answer of the server is too large",
         false},
        {"unsafe report address",
         {"--unsafe-report-url", "space"},
         {"-no-browser"},
         0,
         "  {0F}ZPRÁVA",
         "Co doporučujeme",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The switches belong to the start of the service, so each case needs its own.
        Service svc(c.switches);
        ConsoleFacts facts;
        // Makes the output a console, whose screen record holds the colour changes looked for
        // below.
        facts.outIsConsole = true;
        machine_.console.Attach(facts);
        EXPECT_EQ(run(svc, c.args), c.code);
        const std::string screen = machine_.console.Record().screen;
        // Only the first words are compared together with their colour, as a longer text could be
        // broken by the console width.
        EXPECT_TRUE(has(screen, c.colored)) << screen;
        // Colours are removed before line breaks are joined. The other way round "a\r\n{07}\r\nb"
        // would become "a  b" with two spaces, and the text would not match.
        EXPECT_TRUE(has(flat(plain(screen)), c.want)) << screen;
        EXPECT_EQ(has(screen, "Celou zprávu"), c.address) << screen;
    }
}

TEST_F(Online, DebugShowsTheServer) {
    Service svc({});
    machine_.console.Attach();
    EXPECT_EQ(run(svc, {"-debug", "-no-browser"}), 0);
    const std::string out = machine_.console.Record().out;
    // The address stands directly before the connect step, after the first screen, where runOnline
    // prints it for -debug.
    EXPECT_TRUE(has(out, "\r\n" + svc.url() + "\r\nPřipojuji se ke službě…\r\n")) << out;
}

TEST(OnlineServer, InvalidAddressStopsBeforeAnything) {
    // Only a console is set up, with no service and no fixture: the run has to end with ExitUsage
    // before it needs either.
    winapi::fake::ConsoleMachine sc;
    EXPECT_EQ(runWith(preflight(), {"-server", "https://user@svc.example"}, runOnline), 2);
    // The whole output is compared, which also shows that intro printed nothing. The space at the
    // end is the last line break after flat.
    EXPECT_EQ(flat(sc.Record().out),
              "Adresa služby „https://user@svc.example“ není platná. Má začínat http:// nebo https://. ");
}

}  // namespace
}  // namespace vadrelo::main
