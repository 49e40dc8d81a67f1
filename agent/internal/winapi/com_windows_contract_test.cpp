// The COM owners under Wine: each releases what it holds exactly once, moves leave the source
// empty, and an apartment is undone only by the call that set it up.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <cwchar>
#include <thread>

#include "winapi/com_windows.hpp"

namespace vadrelo::winapi {
namespace {

// An object that counts the references given back to it.
struct Counted : IUnknown {
    ULONG refs = 1;
    int released = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ++released;
        return --refs;
    }
};

TEST(ComPtr, ReleasesOnceWhateverIsMoved) {
    Counted object;
    {
        ComPtr<IUnknown> a(&object);
        ComPtr<IUnknown> b = std::move(a);
        EXPECT_FALSE(a);
        ComPtr<IUnknown> c;
        c = std::move(b);
        EXPECT_EQ(c.Get(), &object);
        EXPECT_EQ(object.released, 0);
    }
    EXPECT_EQ(object.released, 1);

    Counted second;
    ComPtr<IUnknown> slot(&object);
    *slot.Receive() = &second;  // an out-parameter gives the old reference back first
    EXPECT_EQ(object.released, 2);
    slot.Reset();
    EXPECT_EQ(second.released, 1);
}

TEST(Bstr, HoldsTheTextAndMovesOwnership) {
    Bstr text = MakeBstr("žluťoučký kůň");
    ASSERT_TRUE(text);
    EXPECT_EQ(std::wcscmp(text.Get(), L"\u017elu\u0165ou\u010dk\u00fd k\u016f\u0148"), 0);
    Bstr moved = std::move(text);
    EXPECT_FALSE(text);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(MakeBstr(""));  // an empty BSTR is still a string
}

TEST(Variant, ClearsWhatItHolds) {
    Variant v;
    EXPECT_EQ(v.Get().vt, VT_EMPTY);
    VARIANT* slot = v.Receive();
    slot->vt = VT_BSTR;
    slot->bstrVal = MakeBstr("text").Release();
    Variant moved = std::move(v);
    EXPECT_EQ(v.Get().vt, VT_EMPTY);
    ASSERT_EQ(moved.Get().vt, VT_BSTR);
    EXPECT_EQ(std::wcscmp(moved.Get().bstrVal, L"text"), 0);
    moved.Clear();
    EXPECT_EQ(moved.Get().vt, VT_EMPTY);
}

TEST(ComApartment, OnlyTheCallThatSetItUpUndoesIt) {
    // A thread of its own, so that no other test's apartment is involved.
    bool first = false, nested = false, otherModel = true;
    std::thread([&] {
        ComApartment a = EnterComApartment(COINIT_MULTITHREADED);
        first = a.IsValid();
        nested = EnterComApartment(COINIT_MULTITHREADED).IsValid();  // S_FALSE: owed as well
        otherModel = EnterComApartment(COINIT_APARTMENTTHREADED).IsValid();
    }).join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(nested);
    EXPECT_FALSE(otherModel);
}

}  // namespace
}  // namespace vadrelo::winapi
#endif
