/*
 * Runs the offline road on a fake machine and reads back what it produced. Each test attaches a
 * fake console, calls runWith with a fixed preflight and runOffline, then compares the exit code
 * with the console record and, where a file is written, the fake file system. Success is checked
 * both with the document on standard output and with a saved file. The failing runs must give exit
 * code 3 and leave out the closing message.
 */
#include "app_offline.hpp"

#include <gtest/gtest.h>

#include "run.hpp"
#include "winapi/fake/console.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::main {
namespace {

// A user known not to be an administrator, which makes intro print the note that the first test
// looks for.
collect::Preflight preflight() {
    collect::Preflight p;
    p.OSFamily = "10";
    p.Locale = "cs";
    p.ElevatedKnown = true;
    p.Elevated = false;
    return p;
}

// The search moves on by one character, not by the length of the match, so overlapping matches
// count too: "aa" is found twice in "aaa".
size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

class Offline : public ::testing::Test {
protected:
    Offline() : scope_(machine_) { machine_.files.AddDir("C:\\Out"); }

    // The order of these two members matters: scope_ is built from machine_, and since members are
    // destroyed in reverse order, the scope ends while the machine still exists.
    winapi::fake::FakeMachine machine_;
    winapi::fake::FakeMachineScope scope_;
};

TEST_F(Offline, DocumentOnStandardOutputMessagesOnStandardError) {
    machine_.console.Attach();
    EXPECT_EQ(runWith(preflight(), {"-offline"}, runOffline), 0);
    auto r = machine_.console.Record();
    ASSERT_FALSE(r.out.empty());
    // rfind from position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(r.out.rfind("{\n  \"schema_version\": 1,\n", 0), 0u) << r.out.substr(0, 80);
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out.find("Kontrola"), std::string::npos);
    EXPECT_NE(r.err.find("Vadrelo – kontrola počítače (verze "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Poznámka: bez spuštění „jako správce“"), std::string::npos) << r.err;
    // progress prints " ... " once per section, so six marks mean six sections.
    EXPECT_EQ(count(r.err, " ... "), 6u) << r.err;
    // An empty machine lacks what some sections read, so a line may end in its partial form.
    for (const char* part : {"  Základní údaje o počítači ... ", "  Součásti počítače ... hotovo",
                             "  Disky a volné místo ... ", "  Programy spouštěné po zapnutí ... hotovo",
                             "  Nainstalované programy ... hotovo", "  Zabezpečení ... hotovo"}) {
        EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
    }
    EXPECT_NE(r.err.find("Kontrola je hotová. Nic se nikam neodeslalo.\r\n"), std::string::npos) << r.err;
}

TEST_F(Offline, SavedFileAndDebugDetails) {
    machine_.console.Attach();
    EXPECT_EQ(runWith(preflight(), {"-offline", "-debug", "-out", "C:\\Out\\výsledek.json"}, runOffline), 0);
    auto r = machine_.console.Record();
    auto saved = machine_.files.Read("C:\\Out\\výsledek.json", 1 << 20, true);
    ASSERT_TRUE(saved.ok()) << saved.error().String();
    EXPECT_EQ(saved->rfind("{\n  \"schema_version\": 1,\n", 0), 0u);
    // With -out the messages are expected on standard output, since the document no longer goes
    // there.
    EXPECT_NE(r.out.find("Výsledky kontroly jsou uložené v souboru C:\\Out\\výsledek.json\r\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(count(r.out, " ms)\r\n"), 6u) << r.out;
    // The empty machine leaves the system section incomplete: its entries are listed.
    EXPECT_NE(r.out.find("\r\n      system."), std::string::npos) << r.out;
}

TEST_F(Offline, MissingFolderIsExitCode3) {
    machine_.console.Attach();
    EXPECT_EQ(runWith(preflight(), {"-offline", "-out", "C:\\Missing\\x.json"}, runOffline), 3);
    auto r = machine_.console.Record();
    // The message is wrapped to the console width; joined again it is the whole text.
    std::string joined;
    for (size_t at = 0; at < r.out.size(); ++at) {
        if (r.out.compare(at, 2, "\r\n") == 0) {
            // A line break turns into one space, so "a\r\nb" becomes "a b". The extra step skips
            // the "\n", the loop's own step the "\r".
            joined += ' ';
            ++at;
        } else {
            joined += r.out[at];
        }
    }
    EXPECT_NE(joined.find("Soubor se nepodařilo uložit: open C:\\Missing\\x.json: The system cannot find the path "
                          "specified. "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Kontrola je hotová."), std::string::npos);
}

TEST_F(Offline, FailedWriteToStandardOutputIsExitCode3) {
    winapi::fake::ConsoleFacts facts;
    // Only standard output fails. Messages of this mode go to standard error, so the report of the
    // failure can still be read below.
    facts.outputWritesFail = true;
    machine_.console.Attach(facts);
    EXPECT_EQ(runWith(preflight(), {"-offline"}, runOffline), 3);
    auto r = machine_.console.Record();
    std::string joined = r.err;  // wrapped to the width; joined again it is the whole text
    // The search resumes at the index just replaced, since the space put there cannot begin
    // another match.
    for (size_t at = joined.find("\r\n"); at != std::string::npos; at = joined.find("\r\n", at))
        joined.replace(at, 2, " ");
    EXPECT_NE(joined.find("Soubor se nepodařilo uložit: write standard output: There is not enough space on the disk."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Kontrola je hotová."), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vadrelo::main
