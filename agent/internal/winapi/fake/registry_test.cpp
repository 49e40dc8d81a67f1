// Behaviour of the registry operations that the fixtures of the contract suite cannot
// carry (multi-megabyte values, handle accounting) and of the shared decoders.
#include "winapi/fake/registry.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi::fake {
namespace {

constexpr const char* kKey = "SOFTWARE\\T";

// The limit is inclusive: a value of exactly MaxValueBytes is read whole, and one byte more makes
// every accessor tried here report it as absent instead of cutting it short.
TEST(FakeRegistry, ValuesAboveFourMiBReadAsAbsent) {
    FakeMachine m;
    m.registry.SetValue(HKeyLocalMachine, kKey, "max", RegBinary, std::vector<uint8_t>(MaxValueBytes, 1));
    m.registry.SetValue(HKeyLocalMachine, kKey, "over", RegBinary, std::vector<uint8_t>(MaxValueBytes + 1, 1));
    // Each 'a' takes two bytes, so the text alone fills MaxValueBytes and the terminator added by
    // utf16Data puts it two bytes over the limit.
    std::vector<uint8_t> text = utf16Data(std::string(MaxValueBytes / 2, 'a'));
    m.registry.SetValue(HKeyLocalMachine, kKey, "overText", RegSZ, text);
    FakeMachineScope scope(m);
    Key k = OpenKey(HKeyLocalMachine, kKey, ViewNative);
    EXPECT_EQ(k.Binary("max").value_or(std::vector<uint8_t>()).size(), MaxValueBytes);
    EXPECT_FALSE(k.Raw("over").has_value());
    EXPECT_FALSE(k.Binary("over").has_value());
    EXPECT_FALSE(k.String("overText").has_value());
}

// Blanks are Unicode's: a no-break or ideographic space around a name is no part of it.
TEST(FakeRegistry, TextIsTrimmedOfEveryBlank) {
    struct Case {
        const char* stored;
        const char* want;
    };
    // Only the ends are trimmed, so the third row keeps its inner no-break space. The last row is
    // nothing but blanks and comes out empty.
    const Case cases[] = {
        {" \t Plain \r\n", "Plain"},
        {"\u00A0Name\u00A0", "Name"},
        {"\u3000\u2003Inner\u00A0space\u3000", "Inner\u00A0space"},
        {"\u00A0\u3000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        FakeMachine m;
        m.registry.SetString(HKeyLocalMachine, kKey, "v", c.stored);
        FakeMachineScope scope(m);
        // Text on an open key and the one-call ReadString must agree, as both are expected to
        // trim.
        EXPECT_EQ(OpenKey(HKeyLocalMachine, kKey, ViewNative).Text("v"), c.want);
        EXPECT_EQ(ReadString(HKeyLocalMachine, kKey, ViewNative, "v"), c.want);
    }
}

// A value one byte over MaxEnumDataBytes is still listed with its name and type; only its data is
// left empty. An empty Data in an enumeration therefore doesn't prove that the stored value is
// empty.
TEST(FakeRegistry, EnumeratedDataAbove64KiBIsNotCaptured) {
    FakeMachine m;
    m.registry.SetValue(HKeyLocalMachine, kKey, "small", RegBinary, std::vector<uint8_t>(MaxEnumDataBytes, 2));
    m.registry.SetValue(HKeyLocalMachine, kKey, "big", RegBinary, std::vector<uint8_t>(MaxEnumDataBytes + 1, 3));
    FakeMachineScope scope(m);
    const auto values = OpenKey(HKeyLocalMachine, kKey, ViewNative).Values();
    ASSERT_EQ(values.size(), 2u);
    // "small" comes first because it was created first; in name order "big" would lead.
    EXPECT_EQ(values[0].Name, "small");
    EXPECT_EQ(values[0].Data.size(), MaxEnumDataBytes);
    EXPECT_EQ(values[1].Name, "big");
    EXPECT_EQ(values[1].Type, RegBinary);
    EXPECT_TRUE(values[1].Data.empty());
}

TEST(FakeRegistry, EveryHandleIsClosed) {
    FakeMachine m;
    m.registry.SetString(HKeyLocalMachine, kKey, "s", "x");
    // The scope works on m itself and not on a copy, so the handles opened below show up in
    // m.registry.
    FakeMachineScope scope(m);
    EXPECT_EQ(ReadString(HKeyLocalMachine, kKey, ViewNative, "s"), "x");
    // The paths that find nothing must release their key too: first a missing value, then text "x"
    // that is no number.
    EXPECT_EQ(ReadString(HKeyLocalMachine, kKey, ViewNative, "missing"), "");
    EXPECT_FALSE(ReadInt(HKeyLocalMachine, kKey, ViewNative, "s").has_value());
    EXPECT_TRUE(KeyExists(HKeyLocalMachine, kKey, ViewNative));
    EXPECT_EQ(m.registry.OpenHandles(), 0u);
    {
        Key a = OpenKey(HKeyLocalMachine, "SOFTWARE", ViewNative);
        Key b = a.OpenSubKey("T", ViewNative);
        // Opening a subkey leaves its parent open, so a and b count as two handles.
        EXPECT_EQ(m.registry.OpenHandles(), 2u);
        Key c;
        // Moving hands the handle over without opening or closing one, so the count stays at 2 and
        // the emptied b must not close it again at the end of the block.
        c = std::move(b);
        EXPECT_EQ(m.registry.OpenHandles(), 2u);
        a.Close();
        // The second Close does nothing: the count drops from 2 to 1, not to 0.
        a.Close();
        EXPECT_EQ(m.registry.OpenHandles(), 1u);
        // A subkey stays readable after the key it was opened from is closed.
        EXPECT_EQ(c.String("s"), "x");
    }
    EXPECT_EQ(m.registry.OpenHandles(), 0u);
}

TEST(FakeRegistry, ThirtyTwoBitViewOfSixtyFourBitWindows) {
    FakeMachine m;
    m.system.wow64 = true;
    m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\App", "bits", "64");
    m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\App", "bits", "32");
    // Stored once and without a WOW6432Node twin, since only part of the tree is split by view;
    // the View32 read below must find this same key.
    m.registry.SetString(HKeyLocalMachine, "SYSTEM\\Shared", "v", "s");
    FakeMachineScope scope(m);
    EXPECT_EQ(ReadString(HKeyLocalMachine, "SOFTWARE\\App", ViewNative, "bits"), "64");
    // The lower-case path checks that the redirection to WOW6432Node ignores case as the name
    // lookup does.
    EXPECT_EQ(ReadString(HKeyLocalMachine, "software\\app", View32, "bits"), "32");
    // A path that already names WOW6432Node is not redirected a second time, which would look for
    // a nested WOW6432Node and find nothing.
    EXPECT_EQ(ReadString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\App", View32, "bits"), "32");
    EXPECT_EQ(ReadString(HKeyLocalMachine, "SYSTEM\\Shared", View32, "v"), "s");
    // An empty path opens the root itself. Nothing is redirected yet, so the mapping has to happen
    // when the subkey path brings in SOFTWARE.
    Key hklm32 = OpenKey(HKeyLocalMachine, "", View32);
    EXPECT_EQ(hklm32.OpenSubKey("SOFTWARE\\App", View32).Text("bits"), "32");
    // Here the parent is the native SOFTWARE key, and the view given to OpenSubKey alone leads to
    // WOW6432Node\App.
    Key native = OpenKey(HKeyLocalMachine, "SOFTWARE", ViewNative);
    EXPECT_EQ(native.OpenSubKey("App", View32).Text("bits"), "32");
    // A key of the 32-bit view stays there for handle-relative opens.
    Key soft32 = OpenKey(HKeyLocalMachine, "SOFTWARE", View32);
    EXPECT_EQ(soft32.OpenSubKey("App", ViewNative).Text("bits"), "32");
}

// Shared keys give one value by every route, while the others keep separate data per view. The
// false rows include neighbours and children of shared keys, such as Classes\CLSID below Classes,
// so matching on a leading path alone is not enough.
TEST(FakeRegistry, SharedKeysReadTheSameInBothViews) {
    FakeMachine m;
    m.system.wow64 = true;
    struct Case {
        const char* path;  // below SOFTWARE
        bool shared;
    } cases[] = {
        {"Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", true},
        {"Policies\\Microsoft\\Windows Defender", true},
        {"Classes\\.txt", true},
        {"Microsoft\\Windows\\CurrentVersion\\App Paths\\app.exe", true},
        {"Microsoft\\Windows NT\\CurrentVersion\\ProfileList", true},
        {"Classes\\CLSID\\{1}", false},
        {"Microsoft\\Windows\\CurrentVersion\\Run", false},
        {"Microsoft\\Windows\\CurrentVersion\\RunOnce", false},
        {"Microsoft\\Windows\\CurrentVersion\\Uninstall", false},
        {"Microsoft\\Windows NT\\CurrentVersion\\Winlogon", false},
        {"Microsoft\\Windows\\CurrentVersion\\PoliciesOld", false},  // a name that only begins like one
    };
    for (const Case& c : cases) {
        m.registry.SetString(HKeyLocalMachine, std::string("SOFTWARE\\") + c.path, "v", "native");
        // A shared key is written only at its native path, so a 32-bit read can return "native"
        // only through the sharing.
        if (!c.shared)
            m.registry.SetString(HKeyLocalMachine, std::string("SOFTWARE\\WOW6432Node\\") + c.path, "v", "32");
    }
    FakeMachineScope scope(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = std::string("SOFTWARE\\") + c.path;
        EXPECT_EQ(ReadString(HKeyLocalMachine, path, ViewNative, "v"), "native");
        EXPECT_EQ(ReadString(HKeyLocalMachine, path, View32, "v"), c.shared ? "native" : "32");
        EXPECT_EQ(ReadString(HKeyLocalMachine, std::string("SOFTWARE\\WOW6432Node\\") + c.path, ViewNative, "v"),
                  c.shared ? "native" : "32");
        // Reached from an opened key of the 32-bit view as well.
        EXPECT_EQ(OpenKey(HKeyLocalMachine, "SOFTWARE", View32).OpenSubKey(c.path, View32).Text("v"),
                  c.shared ? "native" : "32");
    }
}

// Eight threads make 500 rounds each, opening two keys a round, so 8000 opens and closes compete
// for one handle table. A lost update would show as a wrong number or a handle left over.
TEST(FakeRegistry, TasksReadAtTheSameTime) {
    FakeMachine m;
    m.system.wow64 = true;
    m.registry.SetDWORD(HKeyLocalMachine, kKey, "n", 5);
    FakeMachineScope scope(m);
    std::vector<std::thread> tasks;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        tasks.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                Key k = OpenKey(HKeyLocalMachine, "SOFTWARE", ViewNative);
                if (k.OpenSubKey("T", ViewNative).Int("n") != 5u) ++wrong;
            }
        });
    }
    // The threads use the installed machine and the counter by reference, so they must finish
    // before the checks and before scope and m are destroyed.
    for (auto& t : tasks) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(m.registry.OpenHandles(), 0u);
}

// With false as second argument the view makes no difference. With true, the native view adds
// 0x100 to the mask and the 32-bit view adds 0x200.
TEST(RegistryAccess, MaskPerViewAndBitness) {
    EXPECT_EQ(RegistryAccess(ViewNative, false), 0x20019u);
    EXPECT_EQ(RegistryAccess(View32, false), 0x20019u);
    EXPECT_EQ(RegistryAccess(ViewNative, true), 0x20119u);
    EXPECT_EQ(RegistryAccess(View32, true), 0x20219u);
}

TEST(Decoders, Numbers) {
    using B = std::vector<uint8_t>;
    // Binary numbers are little-endian: bytes past the width are ignored (the 9 in "long dword"),
    // but a qword of seven bytes is refused. Text must fit 64 bits unsigned, so 2^64 - 1 passes
    // and 2^64 does not; blanks around it are dropped.
    struct Case {
        const char* name;
        RawValue v;
        std::optional<uint64_t> want;
    } cases[] = {
        {"dword", {RegDWORD, B{0xff, 0xff, 0xff, 0xff}}, 0xffffffffu},
        {"long dword", {RegDWORD, B{1, 0, 0, 0, 9}}, 1u},
        {"short qword", {RegQWORD, B{1, 0, 0, 0, 0, 0, 0}}, std::nullopt},
        {"qword", {RegQWORD, B{0, 0, 0, 0, 0, 0, 0, 0x80}}, 0x8000000000000000u},
        {"max text", {RegSZ, utf16Data("18446744073709551615")}, 18446744073709551615u},
        {"overflow text", {RegSZ, utf16Data("18446744073709551616")}, std::nullopt},
        {"negative text", {RegSZ, utf16Data("-1")}, std::nullopt},
        {"expand text", {RegExpandSZ, utf16Data("\t5 ")}, 5u},
        {"binary", {RegBinary, B{1, 0, 0, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valueInt(c.v), c.want);
    }
}

TEST(Decoders, TextUnits) {
    using B = std::vector<uint8_t>;
    // The units are 'a' and a zero that ends it; the lone fifth byte is half a unit and adds no
    // string.
    EXPECT_EQ(valueMultiString(RawValue{RegMultiSZ, B{'a', 0, 0, 0, 'b'}}), (std::vector<std::string>{"a"}));
    // A wrong type gives no value at all, which differs from an empty list.
    EXPECT_EQ(valueMultiString(RawValue{RegBinary, B{'a', 0}}), std::nullopt);
    // Environment references are returned as stored, not expanded.
    EXPECT_EQ((Value{"n", RegExpandSZ, utf16Data("%x%")}).Text(), "%x%");
    EXPECT_EQ((Value{"n", RegMultiSZ, utf16Data("x")}).Text(), "");
}

// Nodes are owned through unique_ptr, so a copy needs a tree of its own. Both a changed value and
// a new key in b must leave a untouched.
TEST(FakeRegistry, CopiesAreIndependent) {
    FakeRegistry a;
    a.SetString(HKeyLocalMachine, kKey, "v", "1");
    FakeRegistry b = a;
    b.SetString(HKeyLocalMachine, kKey, "v", "2");
    b.CreateKey(HKeyCurrentUser, "X");
    EXPECT_EQ(a.Find(HKeyLocalMachine, kKey)->value("v")->Data, utf16Data("1"));
    EXPECT_EQ(a.Find(HKeyCurrentUser, "X"), nullptr);
    EXPECT_NE(b.Find(HKeyCurrentUser, "X"), nullptr);
}

}  // namespace
}  // namespace vadrelo::winapi::fake
