// The registry operations against the fixtures of testdata/contract: natively over the fake
// machine (as a 32-bit and as a 64-bit Windows), under Wine over Win32, where the runner has
// imported the same .reg files with reg.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "winapi/fake_machine_test.hpp"
#include "winapi/registry.hpp"
#include "winapi/system.hpp"

#ifndef _WIN32
#include "winapi/fake/regfile.hpp"
#endif

namespace vadrelo::winapi {
namespace {

constexpr const char* kKey = "SOFTWARE\\VadreloContract";
constexpr const char* kKey32 = "SOFTWARE\\VadreloContract32";

// Native: a fake machine seeded from the fixtures, 64-bit when the parameter says so. Under
// Wine the parameter is the prefix's own answer.
class RegistryContract : public FakeMachineTest<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
#ifndef _WIN32
        // The fake machine is filled completely before Install, which comes last.
        machine_.system.wow64 = GetParam();
        machine_.environment["SystemRoot"] = "C:\\windows";
        machine_.environment["VADRELO_LONG"] = std::string(3000, 'L');
        const auto imported = fake::ImportRegDir(machine_.registry, VADRELO_TESTDATA "/contract");
        // A fatal failure in SetUp keeps the test body from running, so a bad import shows as one
        // clear error.
        ASSERT_TRUE(imported.ok()) << imported.error().String();
        Install();
#else
        _putenv(("VADRELO_LONG=" + std::string(3000, 'L')).c_str());
#endif
        // Ties the parameter to what the code under test sees; Views derives its expectations from
        // the parameter.
        ASSERT_EQ(Is64BitOS(), GetParam());
    }

    Key open() {
        Key k = OpenKey(HKeyLocalMachine, kKey, ViewNative);
        // A fatal assertion needs a void function, so this one only records the failure. A closed
        // key is still returned, and its reads come back absent.
        EXPECT_TRUE(k.IsOpen()) << "error " << k.Error().String();
        return k;
    }
};

#ifdef _WIN32
// Win32 gets a single instance, because the bitness of a real system cannot be chosen.
INSTANTIATE_TEST_SUITE_P(Win32, RegistryContract, ::testing::Values(Is64BitOS()));
#else
// Each test runs twice on the fake, and the lambda names the instances x86 and x64.
INSTANTIATE_TEST_SUITE_P(Fake, RegistryContract, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "x64" : "x86"; });
#endif

// Separates a value that is present but empty ("Empty" gives "") from one that is missing or not
// text (nullopt). The empty name reads the default value, and "text" finds "Text" because names
// ignore case.
TEST_P(RegistryContract, Strings) {
    Key k = open();
    struct Case {
        const char* name;
        std::optional<std::string> want;
    } cases[] = {
        {"", "default text"},
        {"Text", "hello"},
        {"text", "hello"},
        {"Padded", "  spaced out  "},
        {"Path", "C:\\Program Files\\Vadrelo \"quoted\""},
        {"Empty", ""},
        {"Expand", "%SystemRoot%\\x"},
        {"NoTerminator", "AB"},
        {"EmbeddedNul", "A"},
        {"Dword", std::nullopt},
        {"Binary", std::nullopt},
        {"Multi", std::nullopt},
        {"Missing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k.String(c.name), c.want);
    }
    // The explicit length 6 keeps the NUL inside the name. Without it the view would end after
    // "Text" and the read would return "hello".
    EXPECT_EQ(k.String(std::string_view("Text\0x", 6)), std::nullopt);
    // String keeps the padding, as the table above shows; Text removes it.
    EXPECT_EQ(k.Text("Padded"), "spaced out");
    EXPECT_EQ(k.Text("Missing"), "");
    EXPECT_EQ(k.Text("Dword"), "");
}

TEST_P(RegistryContract, Unicode) {
    Key k = OpenKey(HKeyLocalMachine, "SOFTWARE\\VadreloContract\\Unicode", ViewNative);
    EXPECT_EQ(k.String("Czech"), "Příliš žluťoučký kůň");
    // These four UTF-8 bytes are U+1F600, which UTF-16 holds as the pair D83D DE00. Decoding each
    // unit alone would not give this text.
    EXPECT_EQ(k.String("Emoji"), "smile \xF0\x9F\x98\x80");
}

TEST_P(RegistryContract, Regedit4) {
    Key k = OpenKey(HKeyLocalMachine, "SOFTWARE\\VadreloContract\\Ansi", ViewNative);
    EXPECT_EQ(k.String("Text"), "ansi");
    // String returns the reference as stored; expansion is a separate step through ExpandEnv.
    EXPECT_EQ(k.String("Expand"), "%TEMP%");
    EXPECT_EQ(k.MultiString("Multi"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(k.Int("Dword"), 7u);
}

// 4294967295 is the largest REG_DWORD and must not turn negative. The eight bytes of "Qword" all
// differ, so a wrong byte order would show. "NumText" reaches the same 42 as "SmallDword" through
// the decimal text branch.
TEST_P(RegistryContract, Numbers) {
    Key k = open();
    struct Case {
        const char* name;
        std::optional<uint64_t> want;
    } cases[] = {
        {"Dword", 4294967295u},    {"SmallDword", 42u},          {"Qword", 0x0102030405060708u},
        {"NumText", 42u},          {"Letters", std::nullopt},    {"Empty", std::nullopt},
        {"Binary", std::nullopt},  {"ShortDword", std::nullopt}, {"Multi", std::nullopt},
        {"Missing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k.Int(c.name), c.want);
    }
}

TEST_P(RegistryContract, RawAndBinary) {
    Key k = open();
    auto raw = k.Raw("ShortDword");
    ASSERT_TRUE(raw.has_value());
    // Raw reports type and data as stored without matching one against the other: two bytes under
    // RegDWORD are returned here, while Int finds no number in them.
    EXPECT_EQ(raw->Type, RegDWORD);
    EXPECT_EQ(raw->Data, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(k.Binary("Binary"), (std::vector<uint8_t>{0xde, 0xad, 0xbe, 0xef}));
    // Binary accepts any type, so a REG_DWORD of 42 comes back as its four little-endian bytes.
    EXPECT_EQ(k.Binary("SmallDword"), (std::vector<uint8_t>{42, 0, 0, 0}));
    std::vector<uint8_t> seq(64);
    // Fills 0 to 63, so a lost, repeated or swapped byte in the long value would show.
    for (size_t i = 0; i < seq.size(); ++i) seq[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(k.Binary("Long"), seq);
    EXPECT_EQ(k.Binary("Missing"), std::nullopt);
}

// "MultiGap" and "MultiTail" must give the same two pieces as "Multi". "MultiEmpty" is present
// with no elements, but the empty text value "Empty" is one empty element, and a REG_DWORD is
// absent.
TEST_P(RegistryContract, MultiStrings) {
    Key k = open();
    using L = std::vector<std::string>;
    struct Case {
        const char* name;
        std::optional<L> want;
    } cases[] = {
        {"Multi", L{"a", "b"}}, {"MultiGap", L{"a", "b"}}, {"MultiTail", L{"a", "b"}}, {"MultiEmpty", L{}},
        {"Text", L{"hello"}},   {"Empty", L{""}},          {"Dword", std::nullopt},    {"Missing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k.MultiString(c.name), c.want);
    }
}

TEST_P(RegistryContract, SubKeysInNameOrder) {
    Key k = OpenKey(HKeyLocalMachine, "SOFTWARE\\VadreloContract\\Sub", ViewNative);
    EXPECT_EQ(k.SubKeys(), (std::vector<std::string>{"A", "b", "c"}));
    // The key is listed as "A" and opened as "a": key names ignore case, while SubKeys keeps the
    // stored spelling.
    Key leaf = k.OpenSubKey("a", ViewNative);
    EXPECT_EQ(leaf.String("Leaf"), "A");
    EXPECT_TRUE(leaf.SubKeys().empty());
}

TEST_P(RegistryContract, Values) {
    Key k = open();
    auto values = k.Values();
    // Windows keeps creation order, Wine name order: compare as a set.
    std::sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.Name < b.Name; });
    std::vector<std::string> names;
    for (const auto& v : values) names.push_back(v.Name);
    // The empty name is the default value and sorts first. A value added to this fixture key must
    // be added here too, as the whole list is compared.
    EXPECT_EQ(names, (std::vector<std::string>{"",         "Binary",    "Dword",        "EmbeddedNul", "Empty",
                                               "Expand",   "Letters",   "Long",         "Multi",       "MultiEmpty",
                                               "MultiGap", "MultiTail", "NoTerminator", "NumText",     "Padded",
                                               "Path",     "Qword",     "ShortDword",   "SmallDword",  "Text"}));
    // Values and Raw reach the platform through separate calls, regimpl::values and
    // regimpl::query, so their types and data are checked against each other.
    for (const auto& v : values) {
        SCOPED_TRACE(v.Name);
        auto raw = k.Raw(v.Name);
        ASSERT_TRUE(raw.has_value());
        EXPECT_EQ(v.Type, raw->Type);
        EXPECT_EQ(v.Data, raw->Data);
    }
    auto text = std::find_if(values.begin(), values.end(), [](const Value& v) { return v.Name == "Text"; });
    EXPECT_EQ(text->Text(), "hello");
    auto dword = std::find_if(values.begin(), values.end(), [](const Value& v) { return v.Name == "Dword"; });
    EXPECT_EQ(dword->Text(), "");
}

// 65536 bytes equals MaxEnumDataBytes and is listed whole; one byte more leaves the listed data
// empty, though Raw, with its 4 MiB limit, still reads it. The 512 and 513 byte values are both
// far below the limit and must be listed whole.
TEST_P(RegistryContract, ListingCapturesUpTo64KiB) {
    Key k = OpenKey(HKeyLocalMachine, "SOFTWARE\\VadreloContractLarge", ViewNative);
    ASSERT_TRUE(k.IsOpen()) << "error " << k.Error().String();
    const auto values = k.Values();
    struct Case {
        const char* name;
        size_t listed, read;
        uint8_t first;  // the data counts up from here
    } cases[] = {
        {"AtLimit", 65536, 65536, 1},
        {"OverLimit", 0, 65537, 7},
        {"FirstReadFull", 512, 512, 3},
        {"FirstReadOver", 513, 513, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = std::find_if(values.begin(), values.end(), [&](const Value& v) { return v.Name == c.name; });
        // Fatal, because v is dereferenced next.
        ASSERT_NE(v, values.end());
        EXPECT_EQ(v->Type, RegBinary);
        EXPECT_EQ(v->Data.size(), c.listed);
        auto raw = k.Raw(c.name);
        ASSERT_TRUE(raw.has_value());
        std::vector<uint8_t> want(c.read);
        // The cast wraps after 255: with a first byte of 7, index 248 holds 255 and index 249
        // holds 0.
        for (size_t i = 0; i < want.size(); ++i) want[i] = static_cast<uint8_t>(c.first + i);
        ASSERT_EQ(raw->Data.size(), c.read);
        EXPECT_TRUE(raw->Data == want) << "the data read by name differs";
        // A value over the limit has no listed data to compare; the size check above already
        // covers it.
        if (c.listed != 0) {
            EXPECT_TRUE(v->Data == want) << "the listed data differs";
        }
    }
}

TEST_P(RegistryContract, MissingAndBadPaths) {
    Key missing = OpenKey(HKeyLocalMachine, "SOFTWARE\\VadreloContract\\Nope", ViewNative);
    EXPECT_FALSE(missing.IsOpen());
    // Code 2 is the Windows error for a file or key that is not found.
    EXPECT_EQ(missing.Error().Code, 2u);
    // Callers may use a key without checking that it opened: its reads are absent, its listings
    // empty and its subkeys closed.
    EXPECT_EQ(missing.String("Text"), std::nullopt);
    EXPECT_TRUE(missing.SubKeys().empty());
    EXPECT_TRUE(missing.Values().empty());
    EXPECT_FALSE(missing.OpenSubKey("x", ViewNative).IsOpen());
    // A NUL would cut the path into its parent key; the path is refused instead.
    const std::string withNul = std::string(kKey) + std::string("\0\\Sub", 5);
    EXPECT_FALSE(OpenKey(HKeyLocalMachine, withNul, ViewNative).IsOpen());
    EXPECT_FALSE(KeyExists(HKeyLocalMachine, withNul, ViewNative));
    // kKey holds "Text" as "hello", so an empty result shows that the parent key was not read in
    // place of the refused path.
    EXPECT_EQ(ReadString(HKeyLocalMachine, withNul, ViewNative, "Text"), "");
    EXPECT_TRUE(KeyExists(HKeyLocalMachine, "software\\vadrelocontract", ViewNative));
}

TEST_P(RegistryContract, ReadHelpers) {
    EXPECT_EQ(ReadString(HKeyLocalMachine, kKey, ViewNative, "Padded"), "spaced out");
    EXPECT_EQ(ReadString(HKeyLocalMachine, kKey, ViewNative, "Missing"), "");
    // A missing key and a missing value give the same empty text, so callers cannot tell them
    // apart here.
    EXPECT_EQ(ReadString(HKeyLocalMachine, "SOFTWARE\\Nope", ViewNative, "Text"), "");
    EXPECT_EQ(ReadInt(HKeyLocalMachine, kKey, ViewNative, "Dword"), 4294967295u);
    EXPECT_EQ(ReadInt(HKeyLocalMachine, "SOFTWARE\\Nope", ViewNative, "Dword"), std::nullopt);
    EXPECT_EQ(ReadString(HKeyCurrentUser, "Software\\VadreloContract", ViewNative, "User"), "yes");
}

TEST_P(RegistryContract, Views) {
    const bool is64 = GetParam();
    // Keys written under WOW6432Node are the 32-bit view's on 64-bit Windows; on 32-bit
    // Windows there is one view, where WOW6432Node is an ordinary key.
    EXPECT_EQ(KeyExists(HKeyLocalMachine, kKey32, View32), is64);
    // The plain path misses in the native view on both systems, since the key exists only below
    // WOW6432Node.
    EXPECT_FALSE(KeyExists(HKeyLocalMachine, kKey32, ViewNative));
    // The reverse case: on 64-bit Windows the 32-bit view does not show a key written to the
    // native one.
    EXPECT_EQ(KeyExists(HKeyLocalMachine, kKey, View32), !is64);
    EXPECT_TRUE(KeyExists(HKeyLocalMachine, kKey, ViewNative));
    // The spelled-out path reaches the key on both systems, as a redirected location on one and as
    // an ordinary key on the other.
    EXPECT_EQ(ReadString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\VadreloContract32", ViewNative, "Bitness"), "32");
    Key software32 = OpenKey(HKeyLocalMachine, "SOFTWARE", View32);
    ASSERT_TRUE(software32.IsOpen());
    // View32 is given again for the subkey, because the view belongs to each open and not to the
    // parent key.
    EXPECT_EQ(software32.OpenSubKey("VadreloContract32", View32).IsOpen(), is64);
    // HKEY_CURRENT_USER\Software is shared between the views, so View32 finds the same value
    // whatever the bitness.
    Key user32 = OpenKey(HKeyCurrentUser, "Software\\VadreloContract", View32);
    EXPECT_EQ(user32.String("User"), "yes");
}

TEST_P(RegistryContract, CloseTwice) {
    Key k = open();
    k.Close();
    k.Close();
    EXPECT_FALSE(k.IsOpen());
    EXPECT_EQ(k.String("Text"), std::nullopt);
    Key moved = open();
    Key target = std::move(moved);
    // Moving must empty the source, or both keys would close the same handle.
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(target.String("Text"), "hello");
}

TEST_P(RegistryContract, ExpandEnv) {
    // The expected folder is read from the environment, since only the fake machine sets it to a
    // fixed value.
    const std::string root = Getenv("SystemRoot");
    ASSERT_FALSE(root.empty());
    Key k = open();
    EXPECT_EQ(ExpandEnv(k.Text("Expand")), root + "\\x");
    // Variable names ignore case.
    EXPECT_EQ(ExpandEnv("%sYsTeMrOoT%"), root);
    EXPECT_EQ(ExpandEnv("no references"), "no references");
    EXPECT_EQ(ExpandEnv("%VADRELO_UNDEFINED%\\y"), "%VADRELO_UNDEFINED%\\y");
    EXPECT_EQ(ExpandEnv("100%"), "100%");
    // An unknown reference is kept whole; its closing "%" opens no new one.
    EXPECT_EQ(ExpandEnv("%VADRELO_UNDEFINED%SystemRoot%"), "%VADRELO_UNDEFINED%SystemRoot%");
    // The first two percent signs form a reference with an empty name, which is kept. The second
    // one is thereby used up, so "SystemRoot%" has no opening sign and stays as it is.
    EXPECT_EQ(ExpandEnv("%%SystemRoot%"), "%%SystemRoot%");
    // Longer than the first buffer: the retry with the reported size.
    EXPECT_EQ(ExpandEnv("<%VADRELO_LONG%>"), "<" + std::string(3000, 'L') + ">");
}

}  // namespace
}  // namespace vadrelo::winapi
