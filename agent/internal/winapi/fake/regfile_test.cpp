/*
 * Checks the .reg loader on text built in the tests and on fixture files. Two tables cover the
 * value forms and the errors: each row is imported into a new registry and compared with the exact
 * stored bytes or the exact message. Further tests cover deletions, files and folders, and damaged
 * input, where only a normal return counts. Results are read straight from the registry tree, so
 * no machine has to be installed.
 */
#include "winapi/fake/regfile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi::fake {
namespace {

constexpr const char* kV5 = "Windows Registry Editor Version 5.00\r\n\r\n";

// Goes through Find, which opens no handle and applies no 32-bit redirection. A missing key and a
// missing value both give nullopt.
std::optional<RawValue> raw(const FakeRegistry& reg, const char* path, const char* name) {
    const auto* n = reg.Find(HKeyLocalMachine, path);
    const Value* v = n != nullptr ? n->value(name) : nullptr;
    if (v == nullptr) return std::nullopt;
    return RawValue{v->Type, v->Data};
}

// Writes the byte order mark and then each unit with its low byte first, the order decodeFile
// expects: U+017E becomes 7E 01.
std::string utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// Expected data is spelled out as stored bytes, so the rows also fix byte order and terminators.
// The dword 0000FFfe must be stored as FE FF 00 00, and the text "d" as 64 00 00 00.
TEST(ImportReg, ValueForms) {
    using B = std::vector<uint8_t>;
    // The continued row with a quote in its name guards the search for "=" in continues(). The
    // last row writes "v" and then "V" and expects a single value with the later type, because
    // names ignore case.
    struct Case {
        const char* name;
        std::string file;
        RawValue want;
        // Rows that leave this out look up "v". The default row sets it to the empty name, under
        // which "@" is stored.
        const char* value = "v";
    } cases[] = {
        {"text",
         std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=\"a\\\\b \\\"c\\\"\"\r\n",
         {RegSZ, utf16Data("a\\b \"c\"")}},
        {"default", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n@=\"d\"\n", {RegSZ, utf16Data("d")}, ""},
        {"dword",
         std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=DWORD:0000FFfe\n",
         {RegDWORD, B{0xfe, 0xff, 0, 0}}},
        {"short dword", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=dword:7\n", {RegDWORD, B{7, 0, 0, 0}}},
        {"binary", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex:01, 2,ff\n", {RegBinary, B{1, 2, 0xff}}},
        {"empty binary", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex:\n", {RegBinary, B{}}},
        {"typed",
         std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex(b):01,00,00,00,00,00,00,00\n",
         {RegQWORD, B{1, 0, 0, 0, 0, 0, 0, 0}}},
        {"none", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex(0):\n", {0, B{}}},
        {"continued",
         std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex:01,02,\\\n   03,\\\n  04\n",
         {RegBinary, B{1, 2, 3, 4}}},
        {"continued, name with = and quote",
         std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"a=\\\"=b\"=hex:01,\\\n  02\n",
         {RegBinary, B{1, 2}},
         "a=\"=b"},
        {"spaces around =", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\" = \"x\"  \n", {RegSZ, utf16Data("x")}},
        {"comments and blanks",
         std::string("\n") + kV5 + "; note\n[HKEY_LOCAL_MACHINE\\K]\n\n  ; more\n\"v\"=\"x\"\n",
         {RegSZ, utf16Data("x")}},
        {"regedit4 ansi text",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex(2):25,41,25,00\n",
         {RegExpandSZ, B{'%', 0, 'A', 0, '%', 0, 0, 0}}},
        {"utf16 file",
         utf16File(u"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=\"\u017e\"\r\n"),
         {RegSZ, utf16Data("\xC5\xBE")}},
        {"utf16 hex text",
         utf16File(u"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=hex(2):41,00,00,00\r\n"),
         {RegExpandSZ, B{'A', 0, 0, 0}}},
        {"later value wins",
         std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"1\"\n\"V\"=dword:2\n",
         {RegDWORD, B{2, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry for each row, since they share the key K and mostly the value v: a
        // leftover could hide a value that was not imported.
        FakeRegistry reg;
        const auto imported = ImportReg(reg, c.file);
        // A failed ASSERT leaves the whole test, so the rows after it do not run. The EXPECT
        // checks below let the loop go on.
        ASSERT_TRUE(imported.ok()) << imported.error().String();
        const auto v = raw(reg, "K", c.value);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->Type, c.want.Type);
        EXPECT_EQ(v->Data, c.want.Data);
    }
}

TEST(ImportReg, Deletions) {
    FakeRegistry reg;
    // A\B is named a second time to make it current again, because the line for A\C had moved the
    // current key. Only then does the deletion of "drop" reach the right place.
    const std::string file = std::string(kV5) +
                             "[HKEY_LOCAL_MACHINE\\A\\B]\n\"keep\"=\"1\"\n\"drop\"=\"2\"\n[HKEY_LOCAL_MACHINE\\A\\C]\n"
                             "[HKEY_LOCAL_MACHINE\\A\\B]\n\"drop\"=-\n[-HKEY_LOCAL_MACHINE\\A\\C]\n";
    ASSERT_TRUE(ImportReg(reg, file).ok());
    // The other value of the same key has to survive the deletion.
    EXPECT_TRUE(raw(reg, "A\\B", "keep").has_value());
    EXPECT_FALSE(raw(reg, "A\\B", "drop").has_value());
    EXPECT_EQ(reg.Find(HKeyLocalMachine, "A\\C"), nullptr);
    // The different case is intended: key lookup ignores it, so this finds A\B.
    EXPECT_NE(reg.Find(HKeyLocalMachine, "a\\b"), nullptr);
}

// Compares whole messages, so a change to an error text in the loader must be made here as well.
TEST(ImportReg, ErrorsNameTheLine) {
    struct Case {
        const char* name;
        std::string file;
        const char* want;
    } cases[] = {
        {"no header", "[HKEY_LOCAL_MACHINE\\K]\n", "line 1: not a .reg file header"},
        {"empty", "\r\n\r\n", "empty .reg file"},
        {"root", std::string(kV5) + "[HKEY_USERS\\K]\n", "line 3: unsupported root \"HKEY_USERS\""},
        {"abbreviated root", std::string(kV5) + "[HKLM\\K]\n", "line 3: unsupported root \"HKLM\""},
        {"no bracket", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K\n", "line 3: key line without closing \"]\""},
        {"outside key", std::string(kV5) + "\"v\"=\"x\"\n", "line 3: value outside a key"},
        {"deleted key", std::string(kV5) + "[-HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"x\"\n", "line 4: value outside a key"},
        {"escape", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"a\\n\"\n", "line 4: bad escape in quoted text"},
        {"unterminated", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"abc\n",
         "line 4: unterminated quoted text"},
        {"trailing", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"a\" x\n",
         "line 4: text after the quoted value"},
        {"long dword", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=dword:123456789\n", "line 4: bad dword"},
        {"hex dword", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=dword:12g4\n", "line 4: bad dword"},
        {"hex byte", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex:01,zz\n", "line 4: bad hex byte"},
        {"hex list", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex:012\n", "line 4: bad hex byte list"},
        {"hex type", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex(q):00\n", "line 4: bad hex type"},
        {"unknown data", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=str:\"x\"\n", "line 4: unknown value data"},
        {"no equals", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\" \"x\"\n", "line 4: value without \"=\""},
        {"stray line", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\nv=1\n", "line 4: unexpected line"},
        {"continued error", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex:01,\\\n  zz\n",
         "line 4: bad hex byte"},
        {"8-bit hex text", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex(2):41,00,00,00\n",
         "line 4: hex text data in an 8-bit version 5 file: use a UTF-16LE file"},
        {"8-bit non-ASCII", std::string(kV5) + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"\xC5\xBE\"\n",
         "8-bit .reg file with non-ASCII bytes: save it as UTF-16LE with a byte order mark"},
        {"utf-8 bom", "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n",
         "8-bit .reg file with non-ASCII bytes: save it as UTF-16LE with a byte order mark"},
        {"nul byte", std::string(kV5) + std::string("[HKEY_LOCAL_MACHINE\\K\0]\n", 24),
         "8-bit .reg file with non-ASCII bytes: save it as UTF-16LE with a byte order mark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRegistry reg;
        const auto imported = ImportReg(reg, c.file);
        // ASSERT is needed here, since the next line reads the error, which exists only after a
        // failed import.
        ASSERT_FALSE(imported.ok());
        EXPECT_EQ(imported.error().String(), c.want);
    }
}

TEST(ImportReg, FilesAndFolders) {
    FakeRegistry reg;
    // The error of a file that cannot be opened has the path but no line number.
    const auto missing = ImportRegFile(reg, "/nonexistent/x.reg");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().String(), "cannot open /nonexistent/x.reg");
    // The macro is a string literal that joins with the one after it. A single faulty file in the
    // folder makes this fail, and the message then names that file.
    const auto folder = ImportRegDir(reg, VADRELO_TESTDATA "/contract");
    EXPECT_TRUE(folder.ok()) << folder.error().String();
    EXPECT_NE(reg.Find(HKeyLocalMachine, "SOFTWARE\\VadreloContract\\Unicode"), nullptr);
    // A folder that cannot be listed is an error, not an empty success.
    EXPECT_FALSE(ImportRegDir(reg, "/nonexistent").ok());
}

// Every prefix of the fixtures and random bytes give a result or an error, never a fault.
TEST(ImportReg, TruncatedAndRandomInput) {
    for (const char* name : {"/contract/registry.reg", "/contract/registry_unicode.reg"}) {
        std::ifstream in(std::string(VADRELO_TESTDATA) + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Stops when a fixture is missing or empty, since the loop below would then test only the
        // empty prefix.
        ASSERT_FALSE(bytes.empty()) << name;
        // Runs up to and including the full size, so the whole file is tried too. The cuts also
        // fall inside the byte order mark, in the middle of a two-byte unit and inside quoted
        // text.
        for (size_t n = 0; n <= bytes.size(); ++n) {
            FakeRegistry reg;
            (void)ImportReg(reg, std::string_view(bytes).substr(0, n));
        }
    }
    // A fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    // Made of characters the format itself uses, so that random text gets past the first check of
    // a line more often than arbitrary bytes would.
    const std::string alphabet = "[]\\\"=@:,-;hexdwor(27b)0123456789abcdefHKEY_LOCAL_MACHINE \r\n";
    for (int round = 0; round < 2000; ++round) {
        // Switches between the two headers, as hex text data takes a different path in each.
        // Without a valid header the import would end before a line is parsed.
        std::string text = round % 2 ? "REGEDIT4\n" : std::string(kV5);
        // Lengths run from 0 to 199, so a header with nothing after it can occur as well.
        const size_t len = rng() % 200;
        for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
        FakeRegistry reg;
        (void)ImportReg(reg, text);
    }
}

}  // namespace
}  // namespace vadrelo::winapi::fake
