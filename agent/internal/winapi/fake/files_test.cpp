// The fake file system behaves like the Windows one where collectors can tell.
#include "winapi/fake/files.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "winapi/fake/install.hpp"
#include "winapi/services.hpp"

namespace vadrelo::winapi {
namespace {

// Collects all names, as the visitor does not stop. A failure is stored in err when one is given
// and otherwise shows only as missing names.
std::vector<std::string> listNames(std::string_view dir, std::optional<Error>* err = nullptr) {
    std::vector<std::string> out;
    auto e = ReadDir(dir, [&](const DirEntry& d) {
        out.push_back(d.Name);
        return true;
    });
    if (err && !e.ok()) *err = e.error();
    return out;
}

TEST(FakeFiles, InMemoryTreeIgnoresCaseAndSeparators) {
    fake::FakeMachine m;
    m.files.AddFile("C:\\Users\\Jan\\Desktop\\Hra.lnk", "LNK");
    // The size does not fit in 32 bits, so a narrowed value would fail the check below.
    m.files.AddSizedFile("C:\\Windows\\MEMORY.DMP", 5'000'000'000);
    m.files.AddDir("C:\\Users\\Jan\\AppData");
    fake::FakeMachineScope scope(m);

    // Desktop exists only as the parent of the added file, and Hra.lnk lies a level deeper, so it
    // is not listed. The order is that of the lower-case keys, not of adding.
    EXPECT_EQ(listNames("c:/users/jan"), (std::vector<std::string>{"AppData", "Desktop"}));
    // The root is the key "c:", also created as a parent.
    EXPECT_EQ(listNames("C:\\"), (std::vector<std::string>{"Users", "Windows"}));
    EXPECT_EQ(listNames("\\\\?\\C:\\USERS\\JAN\\DESKTOP"), (std::vector<std::string>{"Hra.lnk"}));
    EXPECT_EQ(ReadFileBytes("C:\\users\\JAN\\desktop\\hra.LNK", 10).value_or("error"), "LNK");
    EXPECT_EQ(m.files.Size("C:\\Windows\\memory.dmp", false), 5'000'000'000);
    EXPECT_TRUE(IsDir("C:\\Users"));

    std::optional<Error> err;
    // Listing a file must fail with "The directory name is invalid", not as a missing path.
    listNames("C:\\Windows\\MEMORY.DMP", &err);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Code, 267u);
    // Opening a folder as a file is denied, as on Windows.
    auto dirRead = ReadFileBytes("C:\\Users", 10);
    ASSERT_FALSE(dirRead.ok());
    EXPECT_EQ(dirRead.error().Code, ErrorAccessDenied);
    // The folder is missing too, so the error is path not found; with an existing folder it would
    // be file not found.
    auto deep = ReadFileBytes("C:\\Nope\\x.txt", 10);
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().Code, ErrorPathNotFound);
}

TEST(FakeFiles, InjectedListingFailureAndNamedForms) {
    fake::FakeMachine m;
    m.files.AddDir("C:\\Secret");
    m.files.FailListing("C:\\Secret", ErrorAccessDenied);
    m.files.AddDir("C:\\Program Files");
    m.files.SetShortPath("C:\\Program Files", "C:\\PROGRA~1");
    m.files.SetIndirectString("@shell32.dll,-1", "Text");
    fake::FakeMachineScope scope(m);

    std::optional<Error> err;
    // The folder exists, so the error can only come from the injected failure.
    listNames("C:\\Secret", &err);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Code, ErrorAccessDenied);
    EXPECT_EQ(ShortPath("c:\\program files"), "C:\\PROGRA~1");
    // The lookup ignores case, but the answer has the spelling given to SetShortPath.
    EXPECT_EQ(LongPath("C:\\progra~1"), "C:\\Program Files");
    // An unknown short form comes back unchanged, whereas an unknown indirect string below gives
    // no value.
    EXPECT_EQ(LongPath("C:\\Unknown~2"), "C:\\Unknown~2");
    EXPECT_EQ(LoadIndirectString("@shell32.dll,-1"), "Text");
    EXPECT_FALSE(LoadIndirectString("@other.dll,-2"));
}

// Each file exists on one side only, so whether it is found tells which folder served the path.
TEST(FakeFiles, System32IsRedirectedUnlessNative) {
    fake::FakeMachine m;
    m.system.wow64 = true;
    m.files.AddFile("C:\\Windows\\System32\\only64.exe");
    m.files.AddFile("C:\\Windows\\SysWOW64\\only32.exe");
    m.files.AddFile("C:\\Windows\\System32\\drivers\\etc\\hosts", "127.0.0.1 localhost");
    m.files.SetRedirection("C:\\Windows\\System32", "C:\\Windows\\SysWOW64");
    fake::FakeMachineScope scope(m);

    // The path leads to SysWOW64, which has no such file.
    EXPECT_FALSE(IsFile("C:\\Windows\\System32\\only64.exe"));
    EXPECT_TRUE(IsFile("C:\\Windows\\System32\\only32.exe"));
    EXPECT_TRUE(IsFile("C:\\Windows\\System32\\drivers\\etc\\hosts"));  // exempt from redirection
    // Both start as the opposite of what is expected, so the checks fail if the callback does not
    // run.
    bool seen64 = false, seen32 = true;
    WithNativeFS([&] {
        seen64 = IsFile("C:\\Windows\\System32\\only64.exe");
        seen32 = IsFile("C:\\Windows\\System32\\only32.exe");
    });
    EXPECT_TRUE(seen64);
    EXPECT_FALSE(seen32);
    // Restored afterwards, also when the work fails.
    EXPECT_THROW(WithNativeFS([] { throw 1; }), int);
    // Finding the file here would mean the exception had left the thread in the native view.
    EXPECT_FALSE(IsFile("C:\\Windows\\System32\\only64.exe"));
}

TEST(FakeFiles, SixtyFourBitMachineRedirectsAsWindowsDoes) {
    fake::FakeMachine m;
    m.system.wow64 = true;
    m.system.windowsDirectory = "C:\\Windows";  // no SetRedirection: the machine brings its own
    m.files.AddFile("C:\\Windows\\System32\\only64.exe");
    m.files.AddFile("C:\\Windows\\SysWOW64\\only32.exe");
    for (const char* exempt : {"catroot\\a.cat", "catroot2\\b.log", "drivers\\etc\\hosts", "LogFiles\\c.log",
                               "spool\\drivers\\d.dll", "DriverStore\\e.inf"})
        m.files.AddFile(std::string("C:\\Windows\\System32\\") + exempt);
    fake::FakeMachineScope scope(m);

    // redirected is what IsFile should give in the normal view, native what it should give inside
    // WithNativeFS.
    struct Case {
        const char* path;
        bool redirected, native;
    } cases[] = {
        {"C:\\Windows\\System32\\only64.exe", false, true},
        {"C:\\Windows\\System32\\only32.exe", true, false},
        {"C:\\Windows\\SysWOW64\\only32.exe", true, true},
        {"c:\\windows\\sysnative\\only64.exe", true, false},  // Sysnative: the real System32, redirected view only
        {"C:\\Windows\\Sysnative\\only32.exe", false, false},
        {"C:\\Windows\\System32\\catroot\\a.cat", true, true},
        {"C:\\Windows\\System32\\catroot2\\b.log", true, true},
        {"C:\\Windows\\System32\\drivers\\etc\\hosts", true, true},
        {"C:\\Windows\\System32\\LogFiles\\c.log", true, true},
        {"C:\\Windows\\System32\\spool\\drivers\\d.dll", true, true},
        {"C:\\Windows\\System32\\DriverStore\\e.inf", true, true},
    };
    // Each path is tried in both views in turn, so a native view that outlasted its call would
    // upset the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsFile(c.path), c.redirected);
        // Starts as the wrong answer, so a callback that is not run fails the case.
        bool native = !c.native;
        WithNativeFS([&] { native = IsFile(c.path); });
        EXPECT_EQ(native, c.native);
    }
    std::vector<std::string> listed;
    // The folder itself is redirected as well: the listing is that of SysWOW64, without the exempt
    // folders, which exist only below the real System32.
    ASSERT_TRUE(ReadDir("C:\\Windows\\System32", [&](const DirEntry& d) {
                    listed.push_back(d.Name);
                    return true;
                }).ok());
    EXPECT_EQ(listed, std::vector<std::string>{"only32.exe"});
}

TEST(FakeFiles, OpenFileReadsTheTreeInPieces) {
    fake::FakeMachine m;
    m.system.wow64 = true;
    m.files.AddFile("C:\\Windows\\Panther\\setupact.log", "one\r\ntwo\r\n");
    m.files.AddFile("C:\\Windows\\SysWOW64\\x.txt", "32");
    m.files.AddFile("C:\\Windows\\System32\\x.txt", "64");
    m.files.SetRedirection("C:\\Windows\\System32", "C:\\Windows\\SysWOW64");
    fake::FakeMachineScope scope(m);

    File f;
    ASSERT_TRUE(f.Open("c:\\windows\\PANTHER\\setupact.log").ok());
    std::string got;
    // Smaller than the 10 bytes of the file, so the loop needs several reads and shows that the
    // position carries over.
    char buf[3];
    // Both the end and an error stop the loop; after an error, got would be too short for the
    // check below.
    for (auto r = f.Read(buf); r.value_or(0) > 0; r = f.Read(buf)) got.append(buf, *r);
    EXPECT_EQ(got, "one\r\ntwo\r\n");

    // Opens and reads within one call, so the view in force around it decides which x.txt is
    // served. The contents "32" and "64" name the side.
    auto readOne = [](const char* path) {
        File g;
        char b[8];
        if (!g.Open(path).ok()) return std::string("error");
        return std::string(b, g.Read(b).value_or(0));
    };
    EXPECT_EQ(readOne("C:\\Windows\\System32\\x.txt"), "32");
    std::string native;
    WithNativeFS([&] { native = readOne("C:\\Windows\\System32\\x.txt"); });
    EXPECT_EQ(native, "64");
    // A folder is refused at opening, before any read.
    EXPECT_EQ(readOne("C:\\Windows"), "error");
}

// Checks both outcomes of Services: the machine's list as it was set, and the error in its place.
TEST(FakeServices, ListOrError) {
    fake::FakeMachine m;
    m.services.services = {{"WinDefend", "Microsoft Defender Antivirus Service", true},
                           {"Spooler", "Print Spooler", false}};
    {
        // The inner block ends this installation before m is changed and installed again.
        fake::FakeMachineScope scope(m);
        auto got = Services();
        ASSERT_TRUE(got.ok());
        EXPECT_EQ(*got, m.services.services);
    }
    // The list stays filled, so this also shows that a set error wins over it.
    m.services.error = callError("OpenSCManager", ErrorAccessDenied);
    fake::FakeMachineScope scope(m);
    auto got = Services();
    ASSERT_FALSE(got.ok());
    // The text joins the name of the failed call with the SystemMessage text for code 5.
    EXPECT_EQ(got.error().Text, "OpenSCManager: Access is denied.");
}

}  // namespace
}  // namespace vadrelo::winapi
