/*
 * Checks the file checker against a fake machine instead of the real disk. The fixture describes a
 * small Windows installation, each test adds what it needs, puts the fake in force with a scope
 * object and then asks a fresh checker. The tests cover how commands resolve to files, the cache,
 * the native and redirected views of 64-bit Windows, and malformed input.
 */
#include "collect/autostart_files.hpp"

#include <gtest/gtest.h>

#include "winapi/fake/install.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::collect {
namespace {

// e is what the checker is told about the system, m is what the fake system answers; their Windows
// folders must agree, or bare names and %SystemRoot% would lead to different places.
struct CheckerTest : ::testing::Test {
    CheckerTest() {
        e.windir = "C:\\Windows";
        e.sysdir = "C:\\Windows\\system32";
        e.systemDrive = "C:";
        m.drives['C'] = {winapi::DriveFixed};
        m.drives['D'] = {winapi::DriveCDROM};
        m.drives['N'] = {winapi::DriveRemote};
        m.environment["SystemRoot"] = "C:\\Windows";
        m.files.AddFile("C:\\Program Files\\App\\app.exe");
        m.files.SetCompany("C:\\Program Files\\App\\app.exe", "App s.r.o.");
        m.files.AddFile("C:\\Windows\\system32\\svchost.exe");
        m.files.SetCompany("C:\\Windows\\system32\\svchost.exe", "Microsoft Corporation");
        // Has no company, so it gives the case of a file that exists with an empty publisher. It
        // lies outside system32, so the bare name is found only at the second path tried.
        m.files.AddFile("C:\\Windows\\regedit.exe");
        m.files.AddFile("C:\\Windows\\system32\\shell32.dll");
        m.files.SetCompany("C:\\Windows\\system32\\shell32.dll", "Microsoft Corporation");
        // The file is there on purpose: an absent answer for it shows that the drive type stopped
        // the probe, not a missing file.
        m.files.AddFile("D:\\setup.exe");
    }
    environment e;
    winapi::fake::FakeMachine m;
};

TEST_F(CheckerTest, Inspect) {
    winapi::fake::FakeMachineScope scope(m);
    struct Case {
        const char* command;
        std::string publisher;
        std::optional<bool> exists;
    };
    // False and absent must not be mixed up. gone.exe has a full path on a fixed drive, so not
    // finding it is an answer; notepad.exe is a bare name in neither Windows folder, so nothing is
    // known. In the list of regedit.exe and evil.exe the result is false although regedit.exe
    // exists, because the second program is the one judged.
    const Case cases[] = {
        {"C:\\Program Files\\App\\app.exe --tray", "App s.r.o.", true},
        {"\"C:\\Program Files\\App\\app.exe\" --tray", "App s.r.o.", true},
        {"%SystemRoot%\\system32\\svchost.exe -k netsvcs", "Microsoft Corporation", true},
        {"\\SystemRoot\\System32\\svchost.exe -k x", "Microsoft Corporation", true},
        {"C:/Program Files/App/app.exe", "App s.r.o.", true},
        {"regedit.exe", "", true},
        {"notepad.exe", "", std::nullopt},
        {"C:\\Program Files\\Gone\\gone.exe", "", false},
        {"\\\\server\\share\\tool.exe", "", std::nullopt},
        {"N:\\tools\\tool.exe", "", std::nullopt},
        {"D:\\setup.exe", "", std::nullopt},  // optical drive: never touched
        {"%UNKNOWNVAR%\\x.exe", "", std::nullopt},
        {"rundll32.exe shell32.dll,Control_RunDLL", "Microsoft Corporation", true},
        {"tools\\x.exe", "", std::nullopt},
        {"", "", std::nullopt},
        {"   ", "", std::nullopt},
        {"\"C:\\unbalanced.exe", "", false},
        {"\\Windows\\system32\\svchost.exe -k x", "Microsoft Corporation", true},  // on the system drive
        // What a launcher starts is judged, not the launcher.
        {"C:\\Windows\\regedit.exe,C:\\evil\\evil.exe", "", false},
        {"cmd.exe /c start \"\" \"C:\\nowhere\\hidden.exe\"", "", false},
        {"C:\\Windows\\system32\\svchost.exe,C:\\Program Files\\App\\app.exe", "App s.r.o.", true},
        {"wscript.exe //B C:\\nowhere\\x.vbs", "", false},
        {"cmd /c del C:\\x.tmp", "", std::nullopt},  // cmd's own command: cmd is judged, not found here
        {"\"\\Program Files\\Gone\\gone.exe\"", "", false},
    };
    // One checker serves all cases, so repeated paths such as svchost.exe are answered from its
    // cache.
    fileChecker fc(e);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const inspected got = fc.inspect(c.command, true);
        EXPECT_EQ(got.publisher, c.publisher);
        EXPECT_EQ(got.exists, c.exists);
    }
}

TEST_F(CheckerTest, LookupsAreCachedPerView) {
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    // Stores a miss under the lower-cased path with the native suffix.
    EXPECT_FALSE(fc.lookup("C:\\Late\\late.exe", true).exists);
    // The fake sees files added after the scope began, as the last check proves, so only the cache
    // can explain the miss in between.
    m.files.AddFile("C:\\Late\\late.exe");
    EXPECT_FALSE(fc.lookup("c:\\late\\LATE.exe", true).exists);  // the first answer stands
    EXPECT_TRUE(fc.lookup("C:\\Late\\late.exe", false).exists);  // the other view is its own
}

TEST_F(CheckerTest, NativeViewSeesTheRealSystem32) {
    m.system.wow64 = true;
    // Without the native view, system32 is read as SysWOW64, where only64.exe was not added.
    m.files.SetRedirection("C:\\Windows\\system32", "C:\\Windows\\SysWOW64");
    m.files.AddFile("C:\\Windows\\system32\\only64.exe");
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    EXPECT_EQ(fc.inspect("C:\\Windows\\system32\\only64.exe", true).exists, true);
    // False, not absent: the path is definite in both views, only the folder behind it differs.
    EXPECT_EQ(fc.inspect("C:\\Windows\\system32\\only64.exe", false).exists, false);
}

TEST_F(CheckerTest, NativeViewExpandsTheNativeProgramFolders) {
    m.system.wow64 = true;
    // Without this flag the checker leaves %ProgramFiles% to the environment even in the native
    // view.
    e.is64 = true;
    e.programFilesNative = "C:\\Program Files";
    e.commonFilesNative = "C:\\Program Files\\Common Files";
    // What this 32-bit program's own environment says on 64-bit Windows.
    m.environment["ProgramFiles"] = "C:\\Program Files (x86)";
    m.environment["ProgramFiles(x86)"] = "C:\\Program Files (x86)";
    m.environment["CommonProgramFiles"] = "C:\\Program Files (x86)\\Common Files";
    m.environment["ProgramW6432"] = "C:\\Program Files";
    m.environment["CommonProgramW6432"] = "C:\\Program Files\\Common Files";
    // Exists only under the native folder, so finding it through %ProgramFiles% proves the
    // replacement took place.
    m.files.AddFile("C:\\Program Files\\Windows Defender\\MsMpEng.exe");
    m.files.SetCompany("C:\\Program Files\\Windows Defender\\MsMpEng.exe", "Microsoft Corporation");
    m.files.AddFile("C:\\Program Files\\Common Files\\Vendor\\agent.exe");
    m.files.AddFile("C:\\Program Files (x86)\\Old\\old.exe");
    winapi::fake::FakeMachineScope scope(m);
    struct Case {
        const char* command;
        // The expected existence with native set to true, then to false.
        std::optional<bool> native, redirected;
    } cases[] = {
        {"\"%ProgramFiles%\\Windows Defender\\MsMpEng.exe\"", true, false},
        {"%programfiles%\\Windows Defender\\MsMpEng.exe -x", true, false},
        {"%CommonProgramFiles%\\Vendor\\agent.exe", true, false},
        {"%ProgramW6432%\\Windows Defender\\MsMpEng.exe", true, true},
        {"%CommonProgramW6432%\\Vendor\\agent.exe", true, true},
        {"%ProgramFiles(x86)%\\Old\\old.exe", true, true},
        {"%ProgramFiles%\\Old\\old.exe", false, true},
        {"%Unknown%ProgramFiles%\\Old\\old.exe", std::nullopt, std::nullopt},
    };
    // old.exe shows the reverse of the first case: the native view looks in C:\Program Files\Old
    // and finds nothing, the other looks in C:\Program Files (x86)\Old and finds it. The
    // ProgramW6432 names give the same result in both, as they are left to the environment. In the
    // last case %Unknown% takes the first two percent signs, so no folder is filled in and the
    // path is rejected unprobed.
    fileChecker fc(e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(fc.inspect(c.command, true).exists, c.native);
        EXPECT_EQ(fc.inspect(c.command, false).exists, c.redirected);
    }
    EXPECT_EQ(fc.inspect("%ProgramFiles%\\Windows Defender\\MsMpEng.exe", true).publisher, "Microsoft Corporation");
}

TEST_F(CheckerTest, HostileCommandsNeverThrow) {
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    // 32,768 characters, more than a Windows path can hold, used both as a bare name and within a
    // full path.
    const std::string huge(32 * 1024, 'a');
    // The length given with "\0\0" is needed: without it the string would end at the first null
    // and only test an empty command.
    for (const std::string& cmd : {huge, std::string(5000, '"'), std::string(300, ' ') + "x", std::string("\0\0", 2),
                                   std::string("C:\\") + huge + ".exe", std::string("\\\\?\\C:\\x.exe")}) {
        const inspected got = fc.inspect(cmd, true);
        // False and absent are both fine here; what matters is that the call returns and claims no
        // file.
        EXPECT_NE(got.exists, std::optional<bool>(true));
    }
}

}  // namespace
}  // namespace vadrelo::collect
