/*
 * Checks the last steps of a collection on small hand-built documents: TPM facts taken from the
 * device list, the finishing pass when its callback throws, and the scrubber built from what the
 * machine answers. The TPM rows pass the Vista flag as an argument, so they need no fake machine.
 * The scrubber tests fill a FakeMachine, install it through a scope, and block the display-name
 * lookup so that the time limit decides the outcome. They then apply the scrubber to an error
 * message and look for the computer name in what is left.
 */
#include "collect/finish.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

// Leaving out ids gives a device without hardware IDs, so such a row can be recognised by its
// class and name alone.
model::Device device(std::string cls, std::string name, std::vector<std::string> ids = {}) {
    model::Device d;
    d.Class = std::move(cls);
    d.Name = std::move(name);
    d.HardwareIDs = std::move(ids);
    return d;
}

TEST(TPMFromDevices, Table) {
    struct tc {
        std::string name;
        bool vista = true;
        // When false, the document gets no BIOS record and the test expects tpmFromDevices not to
        // create one; the two want fields are then not compared.
        bool bios = true;
        std::optional<bool> present;  // before
        std::vector<model::Device> devices;
        // No value means that nothing could be concluded, as before Vista or with an empty device
        // list. That differs from false, which a list with devices but no TPM among them gives.
        std::optional<bool> wantPresent;
        std::string wantVersion;
    };
    // The Display row carries a full TPM name and still expects false: a name counts only within
    // the SecurityDevices class, whose letter case does not matter.
    const std::vector<tc> cases = {
        {"xp is left alone",
         false,
         true,
         std::nullopt,
         {device("SecurityDevices", "Trusted Platform Module 2.0")},
         std::nullopt,
         ""},
        {"lower-case class, name with 2.0",
         true,
         true,
         std::nullopt,
         {device("securitydevices", "Trusted Platform Module 2.0")},
         true,
         "2.0"},
        {"hardware id only, version unknown",
         true,
         true,
         std::nullopt,
         {device("SecurityDevices", "Security device", {"ACPI\\MSFT0101", "*PNP0C31"})},
         true,
         ""},
        {"version 1.2 from the name",
         true,
         true,
         std::nullopt,
         {device("SecurityDevices", "TPM 1.2 device")},
         true,
         "1.2"},
        {"devices but none of the class",
         true,
         true,
         std::nullopt,
         {device("Display", "Trusted Platform Module 2.0"), device("Net", "Ethernet")},
         false,
         ""},
        {"security device that is no TPM",
         true,
         true,
         std::nullopt,
         {device("SecurityDevices", "Fingerprint reader")},
         false,
         ""},
        {"no devices", true, true, std::nullopt, {}, std::nullopt, ""},
        {"firmware already knew", true, true, false, {device("SecurityDevices", "TPM 2.0")}, false, ""},
        {"no BIOS record", true, false, std::nullopt, {device("SecurityDevices", "TPM 2.0")}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::Diagnostics doc;
        if (c.bios) {
            doc.System.BIOS.emplace();
            doc.System.BIOS->TPMPresent = c.present;
        }
        doc.Devices = c.devices;
        tpmFromDevices(doc, c.vista);
        // The row has to end here, because the expectations below dereference BIOS, which is
        // undefined for an empty optional.
        if (!c.bios) {
            EXPECT_FALSE(doc.System.BIOS.has_value());
            continue;
        }
        EXPECT_EQ(doc.System.BIOS->TPMPresent, c.wantPresent);
        EXPECT_EQ(doc.System.BIOS->TPMVersion, c.wantVersion);
    }
}

TEST(Finish, FailingPostProcessStillScrubsTimesAndSanitises) {
    privacy::Config cfg;
    cfg.ComputerName = "PC-NOVAK";
    cfg.UserNames = {"novak"};
    privacy::Scrubber scrubber = privacy::New(cfg);

    model::Diagnostics doc;
    doc.Locale = "de";  // outside the set: the sanitiser makes it "cs"
    doc.Errors.push_back({"autostart.run", "Položku uživatele novak na PC-NOVAK nelze přečíst."});
    // Setting the start 250 ms back gives a known least duration without sleeping. The run itself
    // adds time, hence the lower bound in the check below.
    finish(doc, scrubber, Clock::now() - std::chrono::milliseconds(250),
           [](model::Diagnostics&) { throw std::runtime_error("post broke"); });

    // Stops the test on a wrong count, since the lines below index both entries. The entry made
    // from the exception comes after the one put in above.
    ASSERT_EQ(doc.Errors.size(), 2u);
    EXPECT_EQ(doc.Errors[1].Section, "agent");
    EXPECT_EQ(doc.Errors[1].Message, "neočekávaná chyba: post broke");
    EXPECT_EQ(doc.Errors[0].Message.find("novak"), std::string::npos) << doc.Errors[0].Message;
    EXPECT_EQ(doc.Errors[0].Message.find("PC-NOVAK"), std::string::npos) << doc.Errors[0].Message;
    EXPECT_GE(doc.DurationMs, 250);
    EXPECT_EQ(doc.Locale, "cs");
}

// A display name that a domain controller never sends: the wait blocks on a gate that is never
// opened, so the abandoned task stays blocked, away from the machine.
std::function<void()> neverAnswers() {
    struct gate {
        std::mutex mu;
        std::condition_variable cv;
        bool open = false;
    };
    // Shared ownership keeps the mutex and the condition variable alive for as long as the
    // returned function or a copy of it exists, even after this call has returned.
    auto never = std::make_shared<gate>();
    return [never] {
        std::unique_lock lock(never->mu);
        // With the predicate, a spurious wake-up goes back to waiting instead of letting the
        // lookup answer.
        never->cv.wait(lock, [&] { return never->open; });
    };
}

TEST(PlatformScrubber, NameThatDoesNotArriveIsLeftOutAndSaid) {
    winapi::fake::FakeMachine m;
    m.system.computerName = "PC-NOVAK";
    m.system.userDisplayName = "Jan Novák";
    m.system.userDisplayNameWait = neverAnswers();
    // Declared after the machine and so destroyed before it: the scope ends while the machine it
    // refers to still exists.
    winapi::fake::FakeMachineScope scope(m);

    std::vector<std::string> notes;
    // Long enough that the inputs which do answer arrive on a loaded machine too.
    privacy::Scrubber scrubber = platformScrubber(std::chrono::seconds(1),
                                                  [&](const std::string& line) { notes.push_back(line); });

    // The whole list is compared, so a note about any other late input fails the test as well.
    EXPECT_EQ(
        notes,
        (std::vector<std::string>{"scrubber: the user's display name did not arrive in time; going on without it"}));
    model::Diagnostics doc;
    // The missing display name must cost only itself: the computer name did arrive and still has
    // to vanish from this message.
    doc.Errors.push_back({"autostart.run", "Položka na PC-NOVAK"});
    scrubber.Apply(&doc);
    EXPECT_EQ(doc.Errors[0].Message.find("PC-NOVAK"), std::string::npos) << doc.Errors[0].Message;
}

// The local inputs do not wait for the display name: the profiles folder (and its short
// form) arrives although the name never does.
TEST(PlatformScrubber, LocalInputsArriveWhileTheDisplayNameHangs) {
    winapi::fake::FakeMachine m;
    m.system.computerName = "PC-NOVAK";
    m.system.userDisplayNameWait = neverAnswers();
    // The profiles folder is moved to D: so that finding it proves the registry value was read.
    // Its short form comes from the file system, and both spellings must end up among the bases.
    m.registry.SetString(winapi::HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                         "ProfilesDirectory", "D:\\Profily");
    m.files.SetShortPath("D:\\Profily", "D:\\PROFIL~1");
    winapi::fake::FakeMachineScope scope(m);

    // The name never comes, so this limit is bound to run out; what arrived before then must be
    // kept.
    const privacy::Scrubber scrubber = platformScrubber(std::chrono::milliseconds(200));
    const std::vector<std::string>& bases = scrubber.bases();
    for (const char* want : {"D:\\Profily", "D:\\PROFIL~1"})
        EXPECT_NE(std::find(bases.begin(), bases.end(), want), bases.end()) << want << " is not among the bases";
    model::Diagnostics doc;
    doc.Errors.push_back({"autostart.run", "Položka na PC-NOVAK"});
    scrubber.Apply(&doc);
    EXPECT_EQ(doc.Errors[0].Message.find("PC-NOVAK"), std::string::npos) << doc.Errors[0].Message;
}

}  // namespace
}  // namespace vadrelo::collect
