// The file-system operations as callers see them: run natively against the fake machine
// (a host folder mapped to a drive letter) and under Wine against Windows itself.
#include "winapi/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "winapi/dll.hpp"
#include "winapi/scratch_folder_test.hpp"
#include "winapi/system.hpp"

namespace vadrelo::winapi {
namespace {

namespace fs = std::filesystem;

// Adds a small system folder to the scratch folder of the base. Under Wine nothing is seeded, so
// the expectations must hold for the fake machine and for the real system folder alike.
class Sandbox : public ScratchFolderTest {
protected:
    Sandbox() : ScratchFolderTest("vadrelo-files-") {}
    void SetUp() override {
#ifndef _WIN32
        // The library and its company name stand in for what Wine's own system folder provides, so
        // that CompanyNameOfSystemLibraryAndPlainFile can expect one answer in both runs.
        machine_.files.AddFile("C:\\windows\\system32\\kernel32.dll", "MZ");
        machine_.files.SetCompany("C:\\windows\\system32\\kernel32.dll", "Microsoft Corporation");
        machine_.system.windowsDirectory = "C:\\windows";
        Install();
#endif
    }

    // Trailing backslashes are removed so that callers can append "\system32\..." without doubling
    // the separator.
    std::string windir() const {
        std::string w = WindowsDirectory();
        while (!w.empty() && w.back() == '\\') w.pop_back();
        return w;
    }
};

// Entries visited before a failure are still returned; err is written only on failure, so it must
// be empty on entry to be a usable sign.
std::vector<DirEntry> list(const std::string& dir, std::optional<Error>* err = nullptr) {
    std::vector<DirEntry> out;
    auto e = ReadDir(dir, [&](const DirEntry& d) {
        out.push_back(d);
        return true;
    });
    if (err && !e.ok()) *err = e.error();
    return out;
}

// ReadDir promises no order beyond the file system's, so names are sorted before they are
// compared.
std::vector<std::string> names(const std::vector<DirEntry>& entries) {
    std::vector<std::string> n;
    for (const auto& e : entries) n.push_back(e.Name);
    std::sort(n.begin(), n.end());
    return n;
}

TEST_F(Sandbox, ListsEntriesWithAttributesAndSizes) {
    file("a/one.txt", "12345");
    dir("a/sub");
    std::optional<Error> err;
    auto entries = list(winPath("a"), &err);
    ASSERT_FALSE(err) << err->String();
    EXPECT_EQ(names(entries), (std::vector<std::string>{"one.txt", "sub"}));
    for (const auto& e : entries) {
        SCOPED_TRACE(e.Name);
        EXPECT_EQ(e.IsDir(), e.Name == "sub");
        // Only the file's size is checked, because the size given for a folder differs between
        // file systems.
        if (e.Name == "one.txt") {
            EXPECT_EQ(e.Size, 5);
        }
    }
    // Trailing backslashes do not matter.
    EXPECT_EQ(names(list(winPath("a") + "\\\\")), names(entries));
}

TEST_F(Sandbox, EmptyFolderIsNoError) {
    std::optional<Error> err;
    auto entries = list(dir("empty"), &err);
    EXPECT_FALSE(err) << err->String();
    EXPECT_TRUE(entries.empty());
}

TEST_F(Sandbox, MissingFolderIsPathNotFound) {
    std::optional<Error> err;
    // The parent folder is missing too, not just the last component.
    list(winPath("missing/deeper"), &err);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Code, ErrorPathNotFound) << err->String();
    EXPECT_FALSE(err->Text.empty());
}

TEST_F(Sandbox, StoppingTheListingIsNoError) {
    file("three/a", "");
    file("three/b", "");
    file("three/c", "");
    int calls = 0;
    // The visitor answers true for the first entry (1 < 2) and false for the second (2 < 2), so
    // the third is never visited.
    auto listed = ReadDir(winPath("three"), [&](const DirEntry&) { return ++calls < 2; });
    EXPECT_TRUE(listed.ok()) << listed.error().String();
    EXPECT_EQ(calls, 2);
}

TEST_F(Sandbox, ListsAFolderOf300Characters) {
    // Components of 60 characters; the Windows path ends up above 300 characters.
    std::string rel;
    while (winPath(rel).size() < 300) rel += (rel.empty() ? "" : "/") + std::string(60, char('k' + rel.size() % 7));
    std::string leaf = file(rel + "/leaf.txt", "x");
    std::string folder = winPath(rel);
    // Guards the test itself: at this length the path is past both the 240 bytes where
    // LongPathPrefix acts and the classic Windows limit of 260 characters.
    ASSERT_GE(folder.size(), 300u);
    std::optional<Error> err;
    auto entries = list(folder, &err);
    ASSERT_FALSE(err) << err->String();
    EXPECT_EQ(names(entries), (std::vector<std::string>{"leaf.txt"}));
    EXPECT_EQ(ReadFileBytes(leaf, 10).value_or("error"), "x");
}

TEST_F(Sandbox, AttributesAndKinds) {
    std::string f = file("k/f.bin", "z");
    std::string d = dir("k/d");
    // Never created: it must count neither as a file nor as a folder.
    std::string missing = winPath("k/none");
    EXPECT_TRUE(IsFile(f));
    EXPECT_FALSE(IsDir(f));
    EXPECT_TRUE(IsDir(d));
    EXPECT_FALSE(IsFile(d));
    EXPECT_FALSE(FileAttributes(missing));
    EXPECT_FALSE(IsFile(missing));
    EXPECT_FALSE(IsDir(missing));
}

TEST_F(Sandbox, ReadFileBytesHonoursTheLimit) {
    // The explicit length keeps the zero byte and what follows it; a plain literal would end after
    // "abc".
    std::string f = file("r/data.bin", std::string("abc\0def", 7));
    EXPECT_EQ(ReadFileBytes(f, 100).value_or("error"), std::string("abc\0def", 7));
    EXPECT_EQ(ReadFileBytes(f, 3).value_or("error"), "abc");
    // With a limit of 0 nothing is read, but the file is still opened, so a missing file would be
    // an error here too.
    EXPECT_EQ(ReadFileBytes(f, 0).value_or("error"), "");
    auto missing = ReadFileBytes(winPath("r/none.bin"), 10);
    ASSERT_FALSE(missing.ok());
    // The folder "r" exists, which is why the code is file-not-found; with a missing folder it
    // would be path-not-found.
    EXPECT_EQ(missing.error().Code, ErrorFileNotFound);
    EXPECT_EQ(missing.error().Op, "open");
    EXPECT_EQ(missing.error().Path, winPath("r/none.bin"));
}

// Everything a File gives until it reports the end; the error of a failed read.
std::string readAll(File& f, size_t chunk, std::optional<Error>* err = nullptr) {
    std::string out;
    // chunk must be above zero: a read into an empty buffer could not be told from the end of the
    // file.
    std::vector<char> buf(chunk);
    for (;;) {
        auto r = f.Read(buf);
        // The bytes read before a failure are still returned, so a caller that passes no err
        // cannot tell a failed read from a complete one.
        if (!r && err) *err = r.error();
        if (!r || *r == 0) return out;
        out.append(buf.data(), *r);
    }
}

TEST_F(Sandbox, FileReadsInPiecesToTheEnd) {
    std::string data;
    // Each round adds 7 bytes, which makes 28,572 rounds and 200,004 bytes. The first byte runs
    // through 0 to 250, so zero bytes, line ends and high bytes would show any text-mode
    // translation.
    for (int i = 0; data.size() < 200000; ++i) data += std::string(1, char(i % 251)) + "line\r\n";
    std::string path = file("o/data.bin", data);
    // 7 bytes match one round of the data, 65,536 need three full reads and a rest of 3,396 bytes,
    // and 1 MiB has room for the whole file.
    for (size_t chunk : {size_t(7), size_t(65536), size_t(1) << 20}) {
        SCOPED_TRACE(chunk);
        File f;
        auto opened = f.Open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().String();
        EXPECT_TRUE(f.IsOpen());
        std::optional<Error> readErr;
        const std::string got = readAll(f, chunk, &readErr);
        EXPECT_EQ(got.size(), data.size());
        // Compared as a bool so that a mismatch does not print both long strings.
        EXPECT_TRUE(got == data) << "the bytes read differ from those written";
        EXPECT_FALSE(readErr) << readErr->String();
        char more[4];
        auto again = f.Read(more);  // stays at the end
        // The fallback 99 makes a failed read fail the test instead of passing for the end.
        EXPECT_EQ(again.value_or(99), 0u);
    }
    // A moved file goes on where it was.
    File a;
    ASSERT_TRUE(a.Open(path).ok());
    char head[5];
    ASSERT_EQ(a.Read(head).value_or(0), 5u);
    File b = std::move(a);
    // The open file is held by a unique_ptr, which a move leaves null, so the source reads as
    // closed.
    EXPECT_FALSE(a.IsOpen());
    EXPECT_TRUE(readAll(b, 4096) == data.substr(5)) << "the moved file did not go on after the first 5 bytes";
}

TEST_F(Sandbox, FileOpenFailuresLeaveItClosed) {
    dir("p/folder");
    struct Case {
        std::string path;
        uint32_t code;
    };
    const Case cases[] = {
        {winPath("p/none.log"), ErrorFileNotFound},
        {winPath("p/no/none.log"), ErrorPathNotFound},
        {winPath("p/folder"), ErrorAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        File f;
        auto opened = f.Open(c.path);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().Code, c.code) << opened.error().String();
        EXPECT_EQ(opened.error().Op, "open");
        EXPECT_EQ(opened.error().Path, c.path);
        EXPECT_FALSE(f.IsOpen());
        char b[4];
        // Reading the closed file must fail and still name the path, which Open keeps even when it
        // fails.
        auto r = f.Read(b);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().Op, "read");
        EXPECT_EQ(r.error().Path, c.path);
    }
}

TEST_F(Sandbox, FileSharesWithWritersAndDeleters) {
    std::string path = winPath("shared.log");
    {
        // A log its writer still holds open can be read.
        std::ofstream writer(host_ / "shared.log", std::ios::binary);
        writer << "first\n";
        // Without the flush the text could still sit in the stream's buffer and the reader would
        // find an empty file.
        writer.flush();
        File f;
        auto opened = f.Open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().String();
        EXPECT_EQ(readAll(f, 64), "first\n");
    }
    // Reading does not stop others from deleting the file.
    File f;
    ASSERT_TRUE(f.Open(path).ok());
    std::error_code ec;
    // Removed through the host path while f is still open; on Windows this works only if the file
    // was opened with delete sharing.
    EXPECT_TRUE(fs::remove(host_ / "shared.log", ec)) << ec.message();
    // The content stays readable through the open file after its name is gone.
    EXPECT_EQ(readAll(f, 64), "first\n");
}

TEST_F(Sandbox, SaveFileWritesWholeOrReportsTheOpen) {
    std::string target = winPath("saved.json");
    ASSERT_TRUE(SaveFile(target, "{\n  \"a\": 1\n}\n").ok());
    // The first text has 13 bytes and this one 3, so leftovers would show if the file were not
    // truncated.
    ASSERT_TRUE(SaveFile(target, "{}\n").ok());  // truncates what was there
    // Read back with a plain binary stream, so the check does not depend on the layer under test.
    std::ifstream in(host_ / "saved.json", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "{}\n");

    auto saved = SaveFile(winPath("no-folder/x.json"), "{}");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().Code, ErrorPathNotFound);
    EXPECT_EQ(saved.error().Op, "open");
    // Pins the whole message, "open path: system message", and not only its parts.
    EXPECT_EQ(saved.error().String(), "open " + winPath("no-folder/x.json") + ": " + SystemMessage(ErrorPathNotFound));
}

TEST_F(Sandbox, SaveFileWritesAPathOf300Characters) {
    std::string rel;
    while (winPath(rel).size() < 290) rel += (rel.empty() ? "" : "/") + std::string(60, char('m' + rel.size() % 5));
    // The folder has to exist first: SaveFile creates the file but no folders, as the failure in
    // the test above shows.
    dir(rel);
    // The loop stops at 290 or more and this name adds 17 characters, so the path has at least
    // 307.
    const std::string target = winPath(rel + "/diagnostics.json");
    ASSERT_GE(target.size(), 300u);
    auto saved = SaveFile(target, "{}\n");
    ASSERT_TRUE(saved.ok()) << saved.error().String();
    EXPECT_EQ(ReadFileBytes(target, 10).value_or("error"), "{}\n");
}

TEST_F(Sandbox, CompanyNameOfSystemLibraryAndPlainFile) {
    EXPECT_EQ(CompanyName(windir() + "\\system32\\kernel32.dll"), "Microsoft Corporation");
    // A file without a version resource and a missing file both give an empty name, not an error.
    EXPECT_EQ(CompanyName(file("plain.txt", "no resource here")), "");
    EXPECT_EQ(CompanyName(winPath("nothing.dll")), "");
}

// The scrubber finds a profile folder also by its short form, so the short form of a long
// name must exist and lead back to it.
TEST_F(Sandbox, ShortPathOfALongNameLeadsBack) {
    // Both components are too long for the 8.3 form, so each needs a shortened name.
    const std::string longName = file("Long Folder Name/report for everyone.txt", "x");
#ifndef _WIN32
    // The fake machine does not get this short form from the host folder, so it is seeded; under
    // Wine the system supplies its own.
    machine_.files.SetShortPath(longName, winPath("LONGFO~1/REPORT~1.TXT"));
#endif
    const std::string shortName = ShortPath(longName);
    ASSERT_FALSE(shortName.empty());
    EXPECT_NE(shortName, longName);
    EXPECT_NE(shortName.find('~'), std::string::npos) << shortName;
    // Compares the full path, so each shortened component must expand to its original spelling.
    EXPECT_EQ(LongPath(shortName), longName) << shortName;
}

// Text that is not indirect comes back as it is; a library that does not exist resolves
// nothing.
TEST_F(Sandbox, LoadIndirectString) {
    EXPECT_EQ(LoadIndirectString("Plain name"), "Plain name");
    // Tried with a full path and, below, with a bare library name; both must give absent and not
    // an empty string.
    EXPECT_EQ(LoadIndirectString("@" + winPath("no-such-library.dll") + ",-101"), std::nullopt);
    EXPECT_EQ(LoadIndirectString("@no-such-vadrelo-library.dll,-1"), std::nullopt);
}

TEST_F(Sandbox, LongPathWithoutTildeIsUnchanged) {
    // Nothing exists at this path: LongPath hands it back all the same, while ShortPath has no
    // short form to give and answers empty.
    EXPECT_EQ(LongPath(winPath("no/such/place")), winPath("no/such/place"));
    EXPECT_EQ(ShortPath(winPath("no/such/place")), "");
}

TEST_F(Sandbox, WithNativeFSShowsTheNativeSystemFolder) {
    // wow64.dll lives only in the 64-bit system folder, which a 32-bit process on 64-bit
    // Windows sees only with redirection off.
    std::string probe = windir() + "\\system32\\wow64.dll";
#ifndef _WIN32
    // The file is added under system32 only, and system32 is redirected to syswow64, so it stays
    // hidden until redirection is off.
    machine_.system.wow64 = true;
    machine_.files.AddFile(probe, "MZ");
    machine_.files.SetRedirection(windir() + "\\system32", windir() + "\\syswow64");
#endif
    bool redirected = IsFile(probe);
    bool native = false;
    WithNativeFS([&] { native = IsFile(probe); });
    // Without WOW64 there is no redirection to turn off, so both probes must agree whether or not
    // the file exists.
    if (IsWow64()) {
        EXPECT_FALSE(redirected);
        EXPECT_TRUE(native);
    } else {
        EXPECT_EQ(native, redirected);
    }
    EXPECT_EQ(IsFile(probe), redirected);  // restored afterwards
}

TEST_F(Sandbox, WithNativeFSRunsOnceAndPassesFailuresOn) {
    int runs = 0;
    WithNativeFS([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // The exception must reach the caller unchanged in type, with redirection restored on the way
    // out.
    EXPECT_THROW(WithNativeFS([] { throw std::runtime_error("boom"); }), std::runtime_error);
    // The system folder reads the same before and after a failed run.
    EXPECT_TRUE(IsDir(windir() + "\\system32"));
}

}  // namespace
}  // namespace vadrelo::winapi
